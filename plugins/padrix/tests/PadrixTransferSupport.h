// Padrix with the real host and simulated scales on 127.0.0.1: a scale list that names them,
// short retry and check times, and a progress dialog that runs without a modal loop.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <wx/gauge.h>

#include "NetPanel.h"
#include "PadrixTestSupport.h"
#include "ScaleTransferFixture.h"
#include "TransferSteps.h"
#include "common/progress/TransferProgressDlg.h"

inline std::vector<std::uint8_t> TableBytes(const padrix::KeyTable& keys)
{
    const padrix::KeyTableBytes bytes = padrix::EncodeKeyTable(keys);
    return {bytes.begin(), bytes.end()};
}

inline wxWindow* ProgressWindow() { return TopLevelWithId(CTransferProgressDlg::IDD); }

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

// Steps run inside the transfer; the time limit closes the dialog found among the top-level windows.
class TransferScript : public TransferSteps {
public:
    explicit TransferScript(std::vector<Step> steps, std::chrono::milliseconds limit = std::chrono::seconds(20))
        : TransferSteps(ProgressWindow, std::move(steps), limit)
    {
    }
};

class PadrixTransferFixture : public ScaleTransferFixture<PadrixFixture> {
protected:
    PadrixTransferFixture() : ScaleTransferFixture("PADRIX_MODELESS_PROGRESS", 2) {}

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
};
