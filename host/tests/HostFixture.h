// Runs Morvane's frame, view and panels in-process against a program
// directory of the test's own, with test plug-ins under the editors' names.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/docview.h>

#include "MainFrame.h"
#include "PelmoraCtrl.h"
#include "GuiTestSupport.h"

namespace fs = std::filesystem;

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Config/Morvane.ini and Config/Morvane_ip.ini of the program directory.
    void WriteSettings(const std::string& text);
    void WriteScaleList(const std::string& text);
    // Puts a build of the test plug-in into the program directory as <base>.so.
    void InstallPlugin(const std::string& base, const std::string& variant = "TestPlugin_full");
    void RemovePlugin(const std::string& base);

    // Starts the frame as the program does (LASTID selects the first editor).
    CMainFrame* Start();
    void Stop();

    CPelmoraCtrl* View() const { return m_frame->GetActiveView(); }
    // Calls recorded by the test plug-in since the last ClearCalls.
    std::vector<std::string> Calls() const;
    // Only the calls that begin with one of the given names.
    std::vector<std::string> CallsOf(std::initializer_list<const char*> names) const;
    void ClearCalls();
    std::string Setting(const char* section, const char* key) const;
    // Whether the command shows enabled (and checked) in the menus.
    bool Enabled(int id) const;
    bool Checked(int id) const;
    void Command(int id);

    fs::path m_dir;
    fs::path m_log;
    wxDocManager* m_manager = nullptr;
    CMainFrame* m_frame = nullptr;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};
