// The transfer progress dialog under a window manager, on a display of its own, as the user has
// it: what the server shows of it, and keys sent through the server.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>

#include <wx/button.h>

#include "GuiTestSupport.h"
#include "common/progress/TransferProgressDlg.h"
// Last: Xlib's macros must not meet the headers above.
#include "RunningProgram.h"

namespace {

using Dlg = CTransferProgressDlg;

// A tick long enough that the watchdog never fires while the test runs.
constexpr int kManualTick = 60000;

}  // namespace

// Under a window manager, as the user has it: the box shows its button whole inside the window
// the server shows, in the Korean font, running and ended; Esc stops nothing while the
// transfer runs and closes the box once it has ended.
TEST(TransferProgressDlgUnderAWindowManager, ShowsItsButtonWholeAndEscClosesItOnceEndedFromTheKeyboard)
{
    namespace fs = std::filesystem;
    char folder[] = "/tmp/progresswmXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    {
        process_test::WindowManager manager(folder);
        MessageBoxRecorder boxes;
        int showing = -1;
        Dlg dlg(&showing);
        for (bool ended : {false, true}) {
            SCOPED_TRACE(ended ? "ended" : "running");
            dlg.Start("PLU 전송 준비중", 0, kManualTick);
            if (ended)
                dlg.Finish("다운로드 완료", 0, 1);
            // The window the server shows is the size the dialog laid its controls out for.
            ASSERT_TRUE(WaitForWindowSize(dlg.Window(), 10000));
            auto* top = static_cast<GtkWidget*>(dlg.Window()->GetHandle());
            const wxSize shown(gtk_widget_get_allocated_width(top), gtk_widget_get_allocated_height(top));
            EXPECT_EQ(shown, dlg.Window()->GetClientSize());
            wxWindow* button = dlg.Window()->FindWindow(Dlg::IDC_END_BUTTON);
            const wxRect r = button->GetRect();
            EXPECT_EQ(button->GetLabel().utf8_string(), ended ? "완료" : "취소");
            EXPECT_LE(r.GetBottom(), shown.y - 1) << "the button's bottom is cut";
            EXPECT_LE(r.GetRight(), shown.x - 1);
            EXPECT_GE(r.width, button->GetBestSize().x);
            EXPECT_GE(r.height, button->GetBestSize().y);
            if (ended)
                SaveScreenshot(dlg.Window(), "transfer_progress_ended_wm");
            ASSERT_TRUE(XInput::Activate(dlg.Window()));
            EXPECT_TRUE(XInput::Key(WXK_ESCAPE));
            EXPECT_EQ(dlg.IsOpen(), !ended);
            if (ended) {
                EXPECT_EQ(dlg.EndCode(), Dlg::END_DONE);
                EXPECT_FALSE(dlg.Window()->IsShown());
            } else {
                PressButton(dlg.Window()->FindWindow(Dlg::IDC_END_BUTTON));
            }
        }
        EXPECT_TRUE(boxes.Shown().empty());
    }
    fs::remove_all(folder);
}
