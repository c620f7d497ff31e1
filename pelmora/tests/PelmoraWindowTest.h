// What Pelmora's window tests share: a program folder of the test's own, the message boxes
// recorded, and the main window taken down after each test.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <wx/app.h>

#include "GuiTestSupport.h"
#include "MainFrame.h"
#include "PelmoraApp.h"
#include "Resources.h"

// A text of ours with its fields filled, as the program fills it.
template <typename... Args>
std::string FilledText(unsigned id, Args... args)
{
    return wxString::Format(wxString::FromUTF8(pelmora::PelmoraText(id)), args...).utf8_string();
}

class PelmoraWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/pelmora-testXXXXXX";
        m_dir = mkdtemp(tmpl);
        pelmora::SetProgramFolder(m_dir.string());
        m_boxes = std::make_unique<MessageBoxRecorder>();
        // Pelmora has the one edition, Korean.
        m_korean = std::make_unique<KoreanEdition>();
    }
    void TearDown() override
    {
        if (m_frame != nullptr) {
            m_frame->Destroy();
            PumpEvents(20);
        }
        wxTheApp->SetTopWindow(nullptr);
        m_boxes.reset();
        m_korean.reset();
        std::filesystem::remove_all(m_dir);
    }
    // The main window as the program opens it, shown.
    pelmora::CMainFrame* OpenMainWindow()
    {
        m_frame = pelmora::CreateMainWindow();
        EXPECT_TRUE(PumpUntil([&] { return m_frame != nullptr && m_frame->IsShownOnScreen(); }, 5000));
        PumpEvents(50);
        return m_frame;
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }

    std::filesystem::path m_dir;
    pelmora::CMainFrame* m_frame = nullptr;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<KoreanEdition> m_korean;
};
