/*
 * Runs the host's main window in-process over a fresh temporary program directory with Config and
 * Data folders. Tests write the settings and scale list there, link built test plug-ins or an
 * editor library into the directory, then call Start. The test plug-ins log their calls to the
 * file named by TESTPLUGIN_LOG, and Calls reads that file back. Commands and update-UI queries are
 * sent straight to the frame as events. EditorFixture adds hooks for beeps and file dialogs and
 * the ways of leaving an editor; Stop runs from TearDown before the directory is removed.
 */
#include "HostFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include "BuildPaths.h"
#include "HostSettings.h"
#include "Resources.h"
#include "PelmoraApp.h"
#include "platform/profile.h"

void HostFixture::SetUp()
{
    char tmpl[] = "/tmp/morvaneXXXXXX";
    // mkdtemp creates the directory and writes its name into tmpl in place; m_dir copies that name
    // before tmpl goes out of scope.
    m_dir = mkdtemp(tmpl);
    fs::create_directories(m_dir / "Config");
    fs::create_directories(m_dir / "Data");
    m_log = m_dir / "calls.log";
    setenv("TESTPLUGIN_LOG", m_log.c_str(), 1);
    // Variables that an earlier test may have set are cleared, so each test starts from the
    // plug-in's defaults.
    unsetenv("TESTPLUGIN_IPS");
    unsetenv("TESTPLUGIN_CHECKSAVE");
    SetProgramDirectory(m_dir.string());
    m_boxes = std::make_unique<MessageBoxRecorder>();
}

void HostFixture::TearDown()
{
    // The frame is closed while the box recorder still exists, so any boxes shown during the close
    // are still recorded.
    Stop();
    m_boxes.reset();
    unsetenv("TESTPLUGIN_LOG");
    fs::remove_all(m_dir);
}

void HostFixture::WriteSettings(const std::string& text)
{
    // Binary mode writes the text exactly as given.
    std::ofstream(m_dir / "Config" / "Morvane.ini", std::ios::binary) << text;
}

void HostFixture::WriteScaleList(const std::string& text)
{
    std::ofstream(m_dir / "Config" / "Morvane_ip.ini", std::ios::binary) << text;
}

void HostFixture::InstallPlugin(const std::string& base, const std::string& variant)
{
    const fs::path from = fs::path(PROGRAM_DIR_BUILD).parent_path() / "testplugins" / (variant + ".so");
    ASSERT_TRUE(fs::exists(from)) << from;
    // create_symlink fails if the link already exists, so any earlier plug-in of that name is
    // removed first.
    fs::remove(m_dir / (base + ".so"));
    fs::create_symlink(from, m_dir / (base + ".so"));
}

void HostFixture::RemovePlugin(const std::string& base) { fs::remove(m_dir / (base + ".so")); }

CMainFrame* HostFixture::Start()
{
    m_manager = new wxDocManager;
    m_frame = CreateMainWindow(m_manager);
    // Stop waits on m_frameLeft to see the frame destroyed after m_frame has been cleared, so
    // m_frameLeft must turn null when the frame goes.
    m_frameLeft = m_frame;
    PumpEvents(20);
    return m_frame;
}

void HostFixture::Stop()
{
    if (m_frame != nullptr) {
        // A forced close: the frame's close handling cannot veto it.
        m_frame->Close(true);
        m_frame = nullptr;
    }
    // The frame goes on a later turn of the loop, and until then its timers still reach it; the
    // document manager it points to must outlive it. One that stays is a failure, and its
    // manager is left to it.
    if (!PumpUntil([this] { return !m_frameLeft; }, 20000)) {
        ADD_FAILURE() << "the main window was not destroyed after its close";
        m_manager = nullptr;
    }
    if (m_manager != nullptr) {
        delete m_manager;
        m_manager = nullptr;
    }
    // The app would otherwise keep a pointer to the destroyed frame as its top window.
    wxTheApp->SetTopWindow(nullptr);
}

std::vector<std::string> HostFixture::Calls() const
{
    std::vector<std::string> lines;
    // After ClearCalls, or before the plug-in writes anything, the log is missing and the list
    // comes back empty.
    std::ifstream in(m_log);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> HostFixture::CallsOf(std::initializer_list<const char*> names) const
{
    std::vector<std::string> out;
    for (const std::string& line : Calls()) {
        // Only a line's first word is compared; a line with no space is compared whole, since
        // substr up to npos takes everything.
        const std::string first = line.substr(0, line.find(' '));
        for (const char* n : names)
            if (first == n)
                out.push_back(line);
    }
    return out;
}

void HostFixture::ClearCalls() { fs::remove(m_log); }

std::string HostFixture::Setting(const char* section, const char* key) const
{
    char buf[512];
    GetPrivateProfileString(section, key, "<none>", buf, sizeof buf, (m_dir / "Config" / "Morvane.ini").c_str());
    return buf;
}

bool HostFixture::Enabled(int id) const
{
    wxUpdateUIEvent event(id);
    event.SetEventObject(m_frame);
    m_frame->ProcessWindowEvent(event);
    // A command whose handler never calls Enable counts as enabled. Checked below needs the
    // handler to have set the check explicitly.
    return !event.GetSetEnabled() || event.GetEnabled();
}

bool HostFixture::Checked(int id) const
{
    wxUpdateUIEvent event(id);
    event.SetEventObject(m_frame);
    m_frame->ProcessWindowEvent(event);
    return event.GetSetChecked() && event.GetChecked();
}

void HostFixture::Command(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_frame);
    m_frame->ProcessWindowEvent(event);
}

void EditorFixture::SetUp()
{
    HostFixture::SetUp();
    const fs::path built = fs::path(PROGRAM_DIR_BUILD) / m_library;
    ASSERT_TRUE(fs::exists(built)) << built;
    fs::create_symlink(built, m_dir / m_library);
    SetBeepHook([this](const BeepCall& call) { m_beeps.push_back(call); });
    // Every request is recorded. Answers are taken from the queue in order, and an empty queue or
    // an empty answer means the dialog was cancelled.
    SetFileDialogHook([this](const FileDialogRequest& request, std::string& path) {
        m_fileRequests.push_back(request);
        if (m_fileAnswers.empty())
            return false;
        path = m_fileAnswers.front();
        m_fileAnswers.erase(m_fileAnswers.begin());
        return !path.empty();
    });
}

void EditorFixture::TearDown()
{
    HostFixture::TearDown();
    SetBeepHook(nullptr);
    SetFileDialogHook(nullptr);
}

void EditorFixture::StartEditor(const std::string& extraSettings)
{
    // LASTID chooses the editor that opens at start, which the checks below confirm.
    WriteSettings("[STARTUP]\nLASTID=" + std::to_string(m_editorId) + "\n[COMMUNICATION]\nNetwork Type=1\n" +
                  extraSettings);
    WriteScaleList("[IPLIST]\nIP000=127.0.0.1:15001,Scale.One\nIP001=10.0.0.2:15002,Counter.Two\n"
                   "IP002=10.0.0.3:15003,Scale.Three\n");
    ASSERT_NE(Start(), nullptr);
    ASSERT_EQ(View()->CurrentEditor(), m_editorId);
    ASSERT_NE(EditorWindow(), nullptr);
}

wxWindow* EditorFixture::EditorWindow() const
{
    wxWindow* form = View() != nullptr ? View()->FormWindow() : nullptr;
    return form != nullptr ? form->FindWindow(m_dialogId) : nullptr;
}

wxWindow* EditorFixture::Control(int id) const
{
    wxWindow* dlg = EditorWindow();
    return dlg != nullptr ? dlg->FindWindow(id) : nullptr;
}

void EditorFixture::Click(int id) { PressButton(Control(id)); }

const char* EditorFixture::RoadName(RoadOut road)
{
    switch (road) {
    case RoadOut::SwitchEditor: return "another editor";
    case RoadOut::ExitCommand: return "Exit";
    case RoadOut::WindowClose: return "the close button";
    }
    // Reached only for a value outside the three named roads.
    return "";
}

void EditorFixture::ExpectAskedOnlyWhenChanged(int answer, const std::string& question) const
{
    // An answer of 0 means nothing changed, so no box may appear. Any other answer expects exactly
    // one Yes/No/Cancel question.
    if (answer == 0) {
        EXPECT_TRUE(m_boxes->Shown().empty()) << "nothing changed, nothing asked";
        return;
    }
    ASSERT_EQ(m_boxes->Shown().size(), 1u);
    EXPECT_EQ(m_boxes->Shown()[0].text, question);
    EXPECT_EQ(m_boxes->Shown()[0].type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
}

bool EditorFixture::TakeRoadOut(RoadOut road)
{
    if (road == RoadOut::SwitchEditor) {
        if (!fs::exists(m_dir / "Itemora.so"))
            InstallPlugin("Itemora");
        Command(ID_TOOL_PLU);
        PumpEvents(20);
        // The road counts as taken only if the current editor changed; a refused switch keeps the
        // editor.
        return View()->CurrentEditor() != m_editorId;
    }
    // A box shown after this point counts as the editor asking before it lets the frame go.
    const std::size_t asked = m_boxes != nullptr ? m_boxes->Shown().size() : 0;
    const auto answered = [&] { return m_boxes != nullptr && m_boxes->Shown().size() > asked; };
    if (road == RoadOut::ExitCommand)
        Command(ID_APP_EXIT);
    else
        gtk_window_close(GTK_WINDOW(m_frame->GetHandle()));
    const wxWeakRef<wxWindow> frame(m_frame);
    const auto going = [&frame] {
        return !frame || frame->IsBeingDeleted() || wxTheApp->IsScheduledForDestruction(frame.get());
    };
    // The close button's request comes through the main loop: either the frame goes, or the
    // editor asks and may keep it.
    if (!PumpUntil([&] { return going() || answered(); }, 5000) || !PumpUntil(going, 50))
        return false;
    PumpEvents(20);
    // Cleared so that Stop does not close a frame that is already going.
    m_frame = nullptr;
    return true;
}
