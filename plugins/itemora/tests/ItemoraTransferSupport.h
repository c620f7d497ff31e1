// Itemora with the real host and simulated scales on 127.0.0.1: a scale list that names them,
// short retry and check times, and a progress dialog that runs without a modal loop.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "ItemoraTestSupport.h"
#include "NetPanel.h"
#include "PluListDlg.h"
#include "itemora/progress/TransferProgressDlg.h"
#include "platform/textconv.h"
#include "scalesim/ScaleSim.h"

// Retry and check ticks short enough for a dropped link to come back at once.
inline const std::string kFastTimes = "[TIME]\nTIME_RETRY=200\nTIME_CHECK=100\n";

class TransferFixture : public ItemoraFixture {
protected:
    void SetUp() override
    {
        ItemoraFixture::SetUp();
        setenv("ITEMORA_MODELESS_PROGRESS", "1", 1);
    }
    void TearDown() override
    {
        ItemoraFixture::TearDown();  // links go before the scales they talk to
        m_sim.reset();
        unsetenv("ITEMORA_MODELESS_PROGRESS");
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
        WriteSettings("[STARTUP]\nLASTID=1\n[COMMUNICATION]\nNetwork Type=1\n" + settings);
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

    CNetPanel* Net() const { return m_frame->NetPanel(); }
    // The editor dialog; only its inline members are used from here.
    CPluListDlg* Editor() const { return static_cast<CPluListDlg*>(Dlg()); }
    void CheckAllRows()
    {
        for (int i = 0; i < PluList()->GetItemCount(); ++i)
            PluList()->CheckItem(i, true);
    }
    static wxWindow* ProgressWindow()
    {
        for (wxWindow* w : wxTopLevelWindows)
            if (w->GetId() == CTransferProgressDlg::IDD)
                return w;
        return nullptr;
    }
    // The status line of the progress dialog, UTF-8.
    static std::string ProgressText()
    {
        wxWindow* dlg = ProgressWindow();
        auto* text = dlg != nullptr ? dynamic_cast<wxStaticText*>(dlg->FindWindow(CTransferProgressDlg::IDC_STATUS_TEXT))
                                    : nullptr;
        return text != nullptr ? text->GetLabel().utf8_string() : "<none>";
    }

    std::unique_ptr<scalesim::ScaleSimulator> m_sim;
};
