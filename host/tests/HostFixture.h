// Runs Morvane's frame, view and panels in-process against a program
// directory of the test's own, with test plug-ins under the editors' names.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/weakref.h>

#include "MainFrame.h"
#include "PelmoraCtrl.h"
#include "GuiTestSupport.h"
#include "platform/ui.h"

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
    // The main window until it is really destroyed (a close only schedules that).
    wxWeakRef<wxWindow> m_frameLeft;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

// An editor plug-in loaded into the host: the built library goes into the program directory,
// beeps are recorded and file dialogs answered by the test.
class EditorFixture : public HostFixture {
protected:
    // The library's file name, the editor's id (LASTID) and its dialog's window id.
    EditorFixture(const char* library, int editorId, int dialogId)
        : m_library(library), m_editorId(editorId), m_dialogId(dialogId)
    {
    }
    void SetUp() override;
    void TearDown() override;

    // Starts the host with this editor as the last one, these extra settings lines and a list
    // of three scales (the second one a counter that cannot be checked).
    void StartEditor(const std::string& extraSettings = "");

    // The roads out of an editor: another editor from the tool bar (the test plug-in installed
    // as Itemora), Exit from the menu, the window's close button.
    enum class RoadOut { SwitchEditor, ExitCommand, WindowClose };
    static const char* RoadName(RoadOut road);
    // Takes the road; true when the editor was left. A frame that closed is forgotten.
    bool TakeRoadOut(RoadOut road);
    // After a road out answered with answer (0: nothing was changed, so nothing may ask): the
    // one Yes/No/Cancel question asked, or none.
    void ExpectAskedOnlyWhenChanged(int answer, const std::string& question) const;

    // The editor's dialog in the host's view, or null.
    wxWindow* EditorWindow() const;
    wxWindow* Control(int id) const;
    void Click(int id);

    // Answers the next file dialogs with these paths ("" cancels) and records each request.
    void AnswerFileDialogs(std::vector<std::string> paths) { m_fileAnswers = std::move(paths); }
    void NewBoxes()
    {
        m_boxes.reset();
        m_boxes = std::make_unique<MessageBoxRecorder>();
    }

    // An entry point of the library that the host loaded.
    template <class F>
    F Entry(const char* name) const
    {
        const std::string path = (m_dir / m_library).string();
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        void* f = handle != nullptr ? dlsym(handle, name) : nullptr;
        if (handle != nullptr)
            dlclose(handle);
        return reinterpret_cast<F>(f);
    }

    std::string m_library;
    int m_editorId;
    int m_dialogId;
    std::vector<FileDialogRequest> m_fileRequests;
    std::vector<std::string> m_fileAnswers;
    std::vector<BeepCall> m_beeps;
};
