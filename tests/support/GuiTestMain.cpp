// main() of in-process window tests: the toolkit is started once, with an
// active event loop that the tests pump.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include "TimeFactor.h"
#include "platform/textconv.h"

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Once the tests have run, the program has this long to end (MORVANE_TEST_ENDING_SECONDS, 60 by
// default, scaled for a slow machine); one that has not is named, with its threads' stacks where gdb is at hand, and ended
// as failed, rather than left to the test's limit.
void WatchTheEnding(int rc)
{
    const char* given = std::getenv("MORVANE_TEST_ENDING_SECONDS");
    const long seconds = static_cast<long>(
        (given != nullptr && std::atol(given) > 0 ? std::atol(given) : 60) * test_time::Factor());
    std::thread([rc, seconds] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        std::fprintf(stderr, "the test program had not ended %ld s after its tests ran; its threads:\n", seconds);
        // Where only a parent may trace a process, gdb may trace this one.
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        const std::string gdb = "gdb -p " + std::to_string(getpid()) +
                                " -batch -nx -ex 'thread apply all bt' </dev/null 1>&2 2>/dev/null";
        if (std::system(gdb.c_str()) != 0)
            std::fprintf(stderr, "(no stacks: gdb could not attach)\n");
        _exit(rc != 0 ? rc : 1);
    }).detach();
}
}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // A box that no test scripted must not wait for a click.
    setenv("PLATFORM_MSGBOX_LOG", "/dev/null", 0);
    UseCp949FileNames();
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    // Toolkit diagnostics go to stderr, never into a modal box; a failed
    // toolkit assertion fails the test instead of waiting for a click.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        ADD_FAILURE() << "toolkit assertion: " << file << ":" << line << " " << func << ": " << cond << " " << msg;
    });
    int rc = 0;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        rc = RUN_ALL_TESTS();
    }
    WatchTheEnding(rc);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
