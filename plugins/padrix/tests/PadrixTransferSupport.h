// Padrix with the real host and simulated scales on 127.0.0.1: a scale list that names them,
// short retry and check times, and a progress dialog that runs without a modal loop.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "NetPanel.h"
#include "PadrixTestSupport.h"
#include "common/progress/TransferProgressDlg.h"
#include "scalesim/ScaleSim.h"

// Retry and check ticks short enough for a dropped link to come back at once.
inline const std::string kFastTimes = "[TIME]\nTIME_RETRY=200\nTIME_CHECK=100\n";
// Ticks that never come during a test: the host resends nothing on its own, and the
// dialog's watchdog waits.
inline const std::string kQuietTimes = "[TIME]\nTIME_RETRY=60000\nTIME_CHECK=60000\n";

inline std::vector<std::uint8_t> TableBytes(const padrix::KeyTable& keys)
{
    const padrix::KeyTableBytes bytes = padrix::EncodeKeyTable(keys);
    return {bytes.begin(), bytes.end()};
}

inline wxWindow* ProgressWindow()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (w->GetId() == CTransferProgressDlg::IDD)
            return w;
    return nullptr;
}

// The status line of the progress dialog, UTF-8.
inline std::string ProgressText()
{
    wxWindow* dlg = ProgressWindow();
    wxWindow* text = dlg != nullptr ? dlg->FindWindow(CTransferProgressDlg::IDC_STATUS_TEXT) : nullptr;
    return text != nullptr ? text->GetLabel().utf8_string() : "<none>";
}

inline int ProgressBar()
{
    wxWindow* dlg = ProgressWindow();
    auto* bar = dlg != nullptr ? dynamic_cast<wxGauge*>(dlg->FindWindow(CTransferProgressDlg::IDC_PROGRESS_BAR))
                               : nullptr;
    return bar != nullptr ? bar->GetValue() : -1;
}

// Steps that run one after another from a timer inside the transfer's own event loop, so that
// a test can act while the transfer runs. A step returns true when it is done; one that waits
// for something returns false until it has come. After the time limit the dialog is closed
// as the user would close it, and TimedOut() tells.
class TransferScript {
public:
    using Step = std::function<bool()>;
    TransferScript(std::vector<Step> steps, std::chrono::milliseconds limit = std::chrono::seconds(20))
        : m_steps(std::move(steps)), m_end(std::chrono::steady_clock::now() + limit)
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        m_timer.Start(5);
    }
    bool Done() const { return m_next >= m_steps.size(); }
    bool TimedOut() const { return m_timedOut; }
    std::size_t StepsDone() const { return m_next; }

private:
    void Tick()
    {
        if (Done())
            return m_timer.Stop();
        if (std::chrono::steady_clock::now() > m_end) {
            m_timedOut = true;
            m_timer.Stop();
            if (wxWindow* dlg = ProgressWindow())
                PressButton(dlg->FindWindow(CTransferProgressDlg::IDC_END_BUTTON));
            return;
        }
        // Steps that are done at once run in the same tick.
        while (!Done() && m_steps[m_next]())
            ++m_next;
    }

    std::vector<Step> m_steps;
    std::chrono::steady_clock::time_point m_end;
    wxTimer m_timer;
    std::size_t m_next = 0;
    bool m_timedOut = false;
};

class PadrixTransferFixture : public PadrixFixture {
protected:
    void SetUp() override
    {
        PadrixFixture::SetUp();
        setenv("PADRIX_MODELESS_PROGRESS", "1", 1);
    }
    void TearDown() override
    {
        PadrixFixture::TearDown();  // links go before the scales they talk to
        m_sim.reset();
        unsetenv("PADRIX_MODELESS_PROGRESS");
    }

    void StartWithScales(int scales, const std::string& settings = kFastTimes)
    {
        m_sim = std::make_unique<scalesim::ScaleSimulator>();
        std::string list = "[IPLIST]\n";
        for (int i = 0; i < scales; ++i) {
            m_sim->AddScale();
            char line[64];
            std::snprintf(line, sizeof line, "IP%03d=127.0.0.1:%u,Scale.S%d\n", i, m_sim->Port(i), i);
            list += line;
        }
        ASSERT_TRUE(m_sim->Start());
        WriteSettings("[STARTUP]\nLASTID=2\n[COMMUNICATION]\nNetwork Type=1\n" + settings);
        WriteScaleList(list);
        ASSERT_NE(Start(), nullptr);
        ASSERT_NE(Editor(), nullptr);
        ASSERT_EQ(ScaleList()->GetItemCount(), scales);
    }
    // Host and scales go, in the order TearDown takes them.
    void StopAll()
    {
        Stop();
        m_sim.reset();
    }
    // A fresh host and editor against the same scales.
    void Restart()
    {
        Stop();
        ASSERT_NE(Start(), nullptr);
        ASSERT_NE(Editor(), nullptr);
        ASSERT_EQ(Editor()->Keys(), padrix::KeyTable{});
    }
    // The keys through a .key file and File, Open.
    void OpenKeys(const padrix::KeyTable& keys)
    {
        const fs::path path = m_dir / "Data" / "keys.key";
        ASSERT_TRUE(padrix::WriteKeyFile(path.string(), keys).ok());
        AnswerFileDialogs({path.string()});
        Command(ID_FILE_OPEN_PLUGIN);
        ASSERT_EQ(Editor()->Keys(), keys);
    }
    void CheckOnly(int scale)
    {
        for (int i = 0; i < ScaleList()->GetItemCount(); ++i)
            ScaleList()->CheckItem(i, i == scale);
    }
    std::vector<std::uint8_t> ScaleTable(int scale) const
    {
        return m_sim->ReadMemory(scale, padrix::kKeyTableAddress, padrix::kKeyTableBytes);
    }
    // The bytes just before and after the table: a write must not reach them.
    std::vector<std::uint8_t> AroundTable(int scale) const
    {
        std::vector<std::uint8_t> around = m_sim->ReadMemory(scale, padrix::kKeyTableAddress - 4, 4);
        const auto after = m_sim->ReadMemory(scale, padrix::kKeyTableAddress + padrix::kKeyTableBytes, 4);
        around.insert(around.end(), after.begin(), after.end());
        return around;
    }
    std::size_t FrameCount(int scale) const { return m_sim->Frames(scale).size(); }
    int Beeps(unsigned frequency, unsigned milliseconds) const
    {
        int n = 0;
        for (const BeepCall& b : m_beeps)
            n += !b.system && b.frequency == frequency && b.milliseconds == milliseconds;
        return n;
    }

    CNetPanel* Net() const { return m_frame->NetPanel(); }
    std::unique_ptr<scalesim::ScaleSimulator> m_sim;
};
