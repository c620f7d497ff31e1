// Driving a real program started as a process, as a user at its screen does, under a window
// manager of the test's own display: its menus by their mnemonics, Return in its boxes,
// clicks, and the roads that close it. For the tests that start Morvane and Pelmora.
#pragma once

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ProcessSupport.h"
#include "XServerClient.h"

namespace process_test {

using namespace std::chrono_literals;

// Ways a user closes the program.
enum class Road { CloseRequest, AltF4, FileExit };
const char* RoadName(Road road)
{
    switch (road) {
    case Road::CloseRequest: return "the window manager's close request";
    case Road::AltF4: return "Alt+F4";
    case Road::FileExit: return "File > Exit";
    }
    return "";
}

// Starts a window manager on the test's display (unless one runs) that closes the focused
// window on Alt+F4, as desktops do.
class WindowManager {
public:
    explicit WindowManager(const fs::path& folder)
    {
        xserver::Client x;
        if (!x.Connected() || x.ManagerRuns())
            return;
        const fs::path config = folder / "jwmrc";
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<JWM>\n<FocusModel>click</FocusModel>\n"
                                 "<Key mask=\"A\" key=\"F4\">close</Key>\n</JWM>\n";
        m_pid = fork();
        if (m_pid == 0) {
            execlp("jwm", "jwm", "-f", config.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        xserver::WaitUntil([&] { return x.ManagerRuns() || WaitFor(m_pid, 0) != -1; }, 30s);
    }
    ~WindowManager()
    {
        if (m_pid > 0)
            Stop(m_pid);
    }

private:
    pid_t m_pid = -1;
};

// A suite's own copy of what the build lays out in the program directory (CopyProgramFiles),
// with a home folder and a window manager on the display; all gone with it.
class ProgramCopy {
public:
    explicit ProgramCopy(const std::string& prefix)
    {
        std::string folder = "/tmp/" + prefix + "XXXXXX";
        m_root = mkdtemp(folder.data());
        CopyProgramFiles(Program());
        fs::create_directories(Home());
        m_manager = std::make_unique<WindowManager>(m_root);
    }
    ~ProgramCopy()
    {
        m_manager.reset();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    const fs::path& Root() const { return m_root; }
    fs::path Program() const { return m_root / "program"; }
    fs::path Home() const { return m_root / "home"; }

private:
    fs::path m_root;
    std::unique_ptr<WindowManager> m_manager;
};

class RunningProgram {
public:
    RunningProgram() = default;
    ~RunningProgram()
    {
        if (m_pid > 0)
            Stop(m_pid);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Starts the program; its main window once it shows, or 0. Boxes show as to a user unless
    // boxLog names a file for them.
    // panels: how many floating panels the program shows as it starts (an editor's).
    Window Start(const fs::path& exe, const fs::path& home, const std::string& title, const fs::path& boxLog = {},
                 std::size_t panels = 0)
    {
        m_pid = Spawn(exe.string(), home, boxLog);
        if (m_pid <= 0)
            return 0;
        Window main = 0;
        xserver::WaitUntil([&] { return (main = m_x.Find(m_pid, title)) != 0 || WaitFor(m_pid, 0) != -1; },
                           60s);
        m_main = main;
        m_panels.clear();
        // Tooltips must not show.
        ParkPointer();
        // An editor's own floating panels show as it starts, mostly before its event loop
        // answers; on a busy machine after: they are waited for, as one that came later would
        // pass for a box (and take the focus from the main window).
        if (main == 0 || !m_x.Ping(main, 30s))
            return 0;
        if (!xserver::WaitUntil([&] { return Boxes().size() >= panels; }, 30s))
            return 0;
        m_panels = m_x.Others(m_pid, m_main);
        return main;
    }

    // The pointer leaves the windows, for the screen's far corner.
    void ParkPointer()
    {
        Display* d = m_x.display();
        XTestFakeMotionEvent(d, -1, DisplayWidth(d, DefaultScreen(d)) - 1, DisplayHeight(d, DefaultScreen(d)) - 1,
                             CurrentTime);
    }

    // Windows of the program other than its main window, its menus and the panels it showed
    // as it started, the topmost last.
    std::vector<Window> Boxes() const
    {
        std::vector<Window> boxes;
        for (Window w : m_x.Others(m_pid, m_main))
            if (!m_x.Popup(w) && std::find(m_panels.begin(), m_panels.end(), w) == m_panels.end())
                boxes.push_back(w);
        return boxes;
    }
    bool MenuShown() const
    {
        for (Window w : m_x.Others(m_pid, m_main))
            if (m_x.MenuWindow(w))
                return true;
        return false;
    }
    // Waits for at least n of them.
    bool WaitForBoxes(std::size_t n, std::chrono::milliseconds limit = 30s)
    {
        return xserver::WaitUntil([&] { return Boxes().size() >= n; }, limit);
    }

    // The whole screen as the user sees it, saved among the artifacts: what a failed step left.
    static std::string SaveScreen(const std::string& name)
    {
        // Named after the running test too: tests that share a support step and fail in the
        // same run each keep their own picture.
        std::string test;
        if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
            test = std::string(info->test_suite_name()) + "." + info->name() + "-";
            std::replace(test.begin(), test.end(), '/', '-');
        }
        const std::string path = ArtifactDir() + "/" + test + name + ".png";
        const std::string command = "xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >'" + path + "'";
        return std::system(command.c_str()) == 0 ? path : std::string();
    }

    // Opens a menu of the menu bar by its mnemonic; false when it did not open.
    bool OpenMenu(KeySym mnemonic)
    {
        // A busy program can lose a key pressed while its window was still taking the focus:
        // the mnemonic is pressed again while no menu shows, within the one limit.
        const auto until = std::chrono::steady_clock::now() + test_time::Scaled(10s);
        // A tooltip where the pointer rests would pass for the menu.
        ParkPointer();
        do {
            if (!m_x.Activate(m_main)) {
                SaveScreen("program-not-active");
                return false;
            }
            m_x.Key(mnemonic, {XK_Alt_L});
            if (xserver::WaitUntil([&] { return MenuShown(); }, 2s))
                return true;
        } while (std::chrono::steady_clock::now() < until);
        SaveScreen("program-no-menu");
        return false;
    }
    // Waits until the open menu holds the keyboard: a key sent before goes elsewhere.
    bool MenuTakesKeys()
    {
        if (xserver::WaitUntil([&] { return m_x.KeyboardHeld(); }, 10s))
            return true;
        SaveScreen("program-menu-without-keys");
        return false;
    }
    // A command of the menu bar: the menu by its mnemonic, then the item `moves` below its
    // first one (above it, from its last one round, when negative).
    bool Menu(KeySym mnemonic, int moves)
    {
        if (!OpenMenu(mnemonic))
            return false;
        // Each key is sent once the program has taken the one before (its answer to a ping
        // comes after it): under load, keys sent at once as the menu opened ended in another
        // command.
        if (!MenuTakesKeys())
            return false;
        for (int i = 0; i < std::abs(moves); ++i) {
            m_x.Key(moves > 0 ? XK_Down : XK_Up);
            if (!m_x.Ping(m_main, 10s))
                return false;
        }
        m_x.Key(XK_Return);
        // What the command shows comes after the menu has gone.
        if (xserver::WaitUntil([&] { return !MenuShown() && m_x.InputFree(); }, 10s))
            return true;
        SaveScreen("program-menu-stays");
        return false;
    }

    // Return in the topmost box, which must go.
    bool AnswerTopBox()
    {
        const std::vector<Window> boxes = Boxes();
        if (boxes.empty())
            return false;
        const Window top = boxes.back();
        const auto gone = [&] {
            const auto now = Boxes();
            return std::find(now.begin(), now.end(), top) == now.end();
        };
        // A box that ends by itself (a progress box without buttons) may go meanwhile.
        if (!m_x.Activate(top))
            return gone();
        m_x.Key(XK_Return);
        return xserver::WaitUntil(gone, 60s);
    }
    // The same, as often as boxes show; then waits until the main window takes input again.
    bool AnswerBoxes(std::chrono::milliseconds limit = 60s)
    {
        const auto until = std::chrono::steady_clock::now() + test_time::Scaled(limit);
        do {
            while (!Boxes().empty())
                if (!AnswerTopBox())
                    return false;
            if (WaitForInput())
                return true;
            // A box that came up meanwhile (a transfer's end) holds the input: it is answered too.
        } while (!Boxes().empty() && std::chrono::steady_clock::now() < until);
        return false;
    }

    // A box leaves the screen before its modal loop has given the main window back its input:
    // keys and clicks sent meanwhile are lost. A menu opens only once it is back (the Help
    // menu, closed again by Escape).
    bool WaitForInput()
    {
        if (!OpenMenu(XK_h) || !MenuTakesKeys())
            return false;
        m_x.Key(XK_Escape);
        return xserver::WaitUntil([&] { return !MenuShown() && m_x.InputFree(); }, 10s);
    }

    void TakeRoad(Road road)
    {
        ASSERT_TRUE(m_x.Activate(m_main)) << RoadName(road);
        switch (road) {
        case Road::CloseRequest: ASSERT_TRUE(m_x.Close(m_main)); break;
        case Road::AltF4: m_x.Key(XK_F4, {XK_Alt_L}); break;
        case Road::FileExit:
            ASSERT_TRUE(OpenMenu(XK_f) && MenuTakesKeys()) << "the File menu";
            m_x.Key(XK_x);  // Exit(&X)
            break;
        }
    }

    // After the program ended: the next start, by start with a file for its boxes, is not told
    // that the program still runs but shows its window; it is then closed by road.
    void ExpectNextStart(const std::function<Window(const fs::path&)>& start, const fs::path& log, Road road)
    {
        std::error_code ec;
        fs::remove(log, ec);
        ASSERT_NE(start(log), 0u) << "the next start showed no window: " << ReadText(log);
        EXPECT_EQ(ReadText(log), "");
        CloseAndExpectEnd(road, false);
    }

    // Takes the road out; the program must end within a few seconds. asked: the editor asks
    // whether to save its changes first, which is answered No.
    void CloseAndExpectEnd(Road road, bool asked)
    {
        SCOPED_TRACE(RoadName(road));
        ASSERT_NO_FATAL_FAILURE(TakeRoad(road));
        if (asked) {
            ASSERT_TRUE(WaitForBoxes(1)) << "no question about the changes: "
                                         << (WaitFor(m_pid, 0) == -1 ? "still running, " : "ended, ")
                                         << SaveScreen("program-no-question");
            ASSERT_TRUE(m_x.Activate(Boxes().back()));
            m_x.Key(XK_n, {XK_Alt_L});
        }
        const int status = WaitFor(m_pid, 15);
        EXPECT_NE(status, -1) << "the program did not end; windows still shown: " << m_x.Shown(m_pid).size() << ", "
                              << SaveScreen("program-still-running");
        if (status == -1)
            Stop(m_pid);
        m_pid = -1;
    }

    // A click at a point of the main window, once the program has seen the pointer come in
    // (the toolkit takes a click for a control that the pointer entered); true once the
    // program has answered after it.
    bool ClickAt(int x, int y)
    {
        m_x.MoveTo(m_main, x, y);
        if (!m_x.Ping(m_main, 10s))
            return false;
        m_x.Click();
        return m_x.Ping(m_main, 10s);
    }

    // A click on a control that must bring a state about (a port the program opens): a click
    // that reaches a window before it takes input does nothing, so the control is clicked again
    // while the state has not come; false when it never came.
    bool ClickUntil(int x, int y, const std::function<bool()>& state, std::chrono::milliseconds limit = 60s)
    {
        const auto until = std::chrono::steady_clock::now() + test_time::Scaled(limit);
        do {
            if (ClickAt(x, y) && xserver::WaitUntil(state, 5s))
                return true;
        } while (std::chrono::steady_clock::now() < until && WaitFor(m_pid, 0) == -1);
        return state();
    }
    // Whether the program holds this file open (a serial line it opened).
    bool HoldsOpen(const fs::path& file) const
    {
        std::error_code ec;
        const fs::path wanted = fs::canonical(file, ec);
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(m_pid) + "/fd", ec)) {
            std::error_code link;
            if (fs::read_symlink(fd.path(), link) == wanted && !link)
                return true;
        }
        return false;
    }

    xserver::Client m_x;
    pid_t m_pid = -1;
    Window m_main = 0;
    std::vector<Window> m_panels;
};

}  // namespace process_test
