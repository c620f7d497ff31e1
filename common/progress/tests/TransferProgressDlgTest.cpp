/*
 * Drives CTransferProgressDlg without a user: it clicks buttons and sends key hooks straight to
 * its controls, calls its watchdog tick by hand or lets a real timer run, and reads back labels,
 * the bar and its own state. A transfer starts with Start, may report with SetProgress, ends with
 * Finish, and closes on a button, a key or a stall on the watchdog's seventeenth tick. The
 * fixture's showing flag and its message box recorder show what the dialog did outside its window.
 * One window serves every transfer until the dialog is destroyed or DestroyWindow is called, and
 * the later tests check what happens after that.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/gauge.h>

#include "GuiTestSupport.h"
#include "TimeFactor.h"
#include "common/progress/TransferProgressDlg.h"

namespace {

using Dlg = CTransferProgressDlg;

// Compared character for character with the recorded message box, so it must match what the dialog
// shows on a stall exactly, line break characters included.
const std::string kCommError = "Communication Error Occured.\n\rCheck Scale and Communication Line";

std::string Label(const Dlg& dlg, int id)
{
    wxWindow* w = dlg.Window() != nullptr ? dlg.Window()->FindWindow(id) : nullptr;
    return w != nullptr ? std::string(w->GetLabel().utf8_str()) : std::string("<none>");
}

// dynamic_cast yields null if the control with that id is not a gauge.
wxGauge* Bar(const Dlg& dlg) { return dynamic_cast<wxGauge*>(dlg.Window()->FindWindow(Dlg::IDC_PROGRESS_BAR)); }

bool Shown(const Dlg& dlg, int id) { return dlg.Window()->FindWindow(id)->IsShown(); }

// Runs the button's handlers at once, without a mouse or the event queue, so the dialog's state
// can be checked as soon as this returns.
void Click(const Dlg& dlg, int id)
{
    wxWindow* button = dlg.Window()->FindWindow(id);
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(button);
    button->ProcessWindowEvent(e);
}

// The char hook reaches the dialog before any focused control sees the key, which is where the
// dialog handles Enter and Escape.
void Key(const Dlg& dlg, int key)
{
    wxKeyEvent e(wxEVT_CHAR_HOOK);
    e.m_keyCode = key;
    e.SetEventObject(dlg.Window());
    dlg.Window()->ProcessWindowEvent(e);
}

// A tick long enough that the timer never fires while a test drives the ticks itself.
constexpr int kManualTick = 60000;

// showing starts at -1, a value the dialog is never seen to write, so a test can tell whether it
// was touched; the dialog writes 1 when it opens and 0 when it closes. Holding the dialog in a
// unique_ptr lets a test destroy it mid-test.
class TransferProgressDlgTest : public ::testing::Test {
protected:
    int showing = -1;
    MessageBoxRecorder boxes;
    std::unique_ptr<Dlg> dlg = std::make_unique<Dlg>(&showing);
};

TEST_F(TransferProgressDlgTest, OpensRunningWithItsButtonBarAndText)
{
    struct OpenCase {
        int mode;
        const char* text;
    };
    // The mode passed to Start becomes the bar's first value, 0 or 1.
    const OpenCase cases[] = {{0, "PLU 전송 준비중"}, {1, "PLU를 받아올 준비를 하고 있습니다."}};
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.mode);
        dlg->Start(c.text, c.mode, 250);
        ASSERT_NE(dlg->Window(), nullptr);
        EXPECT_TRUE(dlg->IsOpen());
        EXPECT_TRUE(dlg->Window()->IsShown());
        EXPECT_FALSE(dlg->Window()->IsModal());
        EXPECT_EQ(showing, 1);
        EXPECT_FALSE(dlg->IsFinished());
        EXPECT_EQ(Label(*dlg, Dlg::IDC_END_BUTTON), "취소");
        EXPECT_EQ(Label(*dlg, Dlg::IDC_STATUS_TEXT), c.text);
        EXPECT_EQ(Label(*dlg, Dlg::IDC_WATCH_LINE), "");
        EXPECT_EQ(Bar(*dlg)->GetRange(), 1000);
        EXPECT_EQ(Bar(*dlg)->GetValue(), c.mode);
        EXPECT_EQ(dlg->RangeMax(), 1000);
        EXPECT_EQ(dlg->TickCount(), 0);
        EXPECT_TRUE(Shown(*dlg, Dlg::IDC_END_BUTTON));
        EXPECT_FALSE(Shown(*dlg, Dlg::IDC_RESET_PLU_ACCOUNT));
        EXPECT_FALSE(Shown(*dlg, Dlg::IDC_SECOND_CANCEL));
        EXPECT_TRUE(dlg->IsWatchdogRunning());
        EXPECT_EQ(dlg->Tick(), 250);
        // Closing here lets the next case open it again from Start.
        Click(*dlg, Dlg::IDC_END_BUTTON);
        EXPECT_FALSE(dlg->IsOpen());
    }
}

TEST_F(TransferProgressDlgTest, TickOutsideTheHostsBoundsBecomesFiveSeconds)
{
    struct TickCase {
        int configured;
        int used;
    };
    // Ticks from 1 to 60000 are kept, and any other value becomes 5000: 60001 and 0 both give
    // 5000, while 1 stays 1.
    const TickCase cases[] = {{0, 5000}, {-1, 5000}, {60001, 5000}, {70000, 5000},
                              {1, 1}, {250, 250}, {60000, 60000}};
    for (const TickCase& c : cases) {
        EXPECT_EQ(Dlg::BoundTick(c.configured), c.used) << c.configured;
        dlg->Start("x", 0, c.configured);
        EXPECT_EQ(dlg->Tick(), c.used) << c.configured;
        Click(*dlg, Dlg::IDC_END_BUTTON);
    }
}

TEST_F(TransferProgressDlgTest, MissingRetryTickDoesNotStopTheTransferAtOnce)
{
    // A tick of 0 becomes 5000 ms, so 300 ms of events bring no tick and no stall message.
    dlg->Start("PLU 전송 준비중", 0, 0);
    PumpEvents(300);
    EXPECT_TRUE(dlg->IsOpen());
    EXPECT_EQ(dlg->TickCount(), 0);
    EXPECT_TRUE(boxes.Shown().empty());
}

// The line shows "Wait ... n" with n one less than the tick count, starting from the third tick:
// tick 3 shows "Wait ... 2" and tick 16 shows "Wait ... 15".
TEST_F(TransferProgressDlgTest, WatchdogLineCountsFromTwoAndGivesUpOnTheSeventeenthTick)
{
    dlg->Start("PLU 전송 준비중", 0, kManualTick);
    // Line shown after each tick; the first two leave it empty.
    for (int tick = 1; tick <= 16; ++tick) {
        dlg->OnWatchdog();
        const std::string expected = tick <= 2 ? "" : "Wait ... " + std::to_string(tick - 1);
        EXPECT_EQ(Label(*dlg, Dlg::IDC_WATCH_LINE), expected) << tick;
        ASSERT_TRUE(dlg->IsOpen()) << tick;
    }
    EXPECT_TRUE(boxes.Shown().empty());
    // The seventeenth tick stops the transfer: END_STOPPED, showing set to 0, the timer stopped,
    // the window hidden and one error box shown.
    dlg->OnWatchdog();
    EXPECT_FALSE(dlg->IsOpen());
    EXPECT_EQ(dlg->EndCode(), Dlg::END_STOPPED);
    EXPECT_EQ(showing, 0);
    EXPECT_FALSE(dlg->IsWatchdogRunning());
    EXPECT_FALSE(dlg->Window()->IsShown());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, kCommError);
    // The mask keeps only the icon bits of the box's type flags.
    EXPECT_EQ(boxes.Shown()[0].type & 0xF0, static_cast<UINT>(MB_ICONERROR));
}

TEST_F(TransferProgressDlgTest, ProgressRestartsTheWatchdogCount)
{
    dlg->Start("x", 0, kManualTick);
    for (int i = 0; i < 10; ++i)
        dlg->OnWatchdog();
    EXPECT_EQ(Label(*dlg, Dlg::IDC_WATCH_LINE), "Wait ... 9");
    // A report sets the tick count back to zero, so a stall again needs seventeen ticks from here.
    dlg->SetProgress("PLU 7 다운로드 진행중", 500);
    EXPECT_EQ(dlg->TickCount(), 0);
    // The line stays empty for the first two ticks after the report, then counts again.
    dlg->OnWatchdog();
    EXPECT_EQ(Label(*dlg, Dlg::IDC_WATCH_LINE), "");
    dlg->OnWatchdog();
    EXPECT_EQ(Label(*dlg, Dlg::IDC_WATCH_LINE), "");
    dlg->OnWatchdog();
    EXPECT_EQ(Label(*dlg, Dlg::IDC_WATCH_LINE), "Wait ... 2");
    // Three ticks after the report plus these 13 make 16, which still leaves it open, and the next
    // tick is the seventeenth.
    for (int i = 0; i < 13; ++i)
        dlg->OnWatchdog();
    EXPECT_TRUE(dlg->IsOpen());
    dlg->OnWatchdog();
    EXPECT_FALSE(dlg->IsOpen());
}

TEST_F(TransferProgressDlgTest, RealTimerStopsAStalledTransfer)
{
    // A 5 ms tick reaches its seventeenth tick in well under the 5000 ms allowed.
    dlg->Start("PLU 전송 준비중", 0, 5);
    EXPECT_TRUE(PumpUntil([&] { return !dlg->IsOpen(); }, 5000));
    EXPECT_EQ(dlg->EndCode(), Dlg::END_STOPPED);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kCommError});
    // Stopped for good: no second box.
    PumpEvents(100);
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_F(TransferProgressDlgTest, RealTimerKeepsARunningTransferAlive)
{
    // A short tick, yet longer than a busy machine keeps the loop from coming round.
    dlg->Start("x", 0, test_time::ScaledMs(5));
    int position = 0;
    // Progress reported far more often than the tick: 500 ms is about 100 ticks.
    EXPECT_FALSE(PumpUntil([&] {
        // The modulo keeps each position below the first range of 1000.
        dlg->SetProgress("", ++position % 1000);
        return !dlg->IsOpen();
    }, 500));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(dlg->IsWatchdogRunning());
}

TEST_F(TransferProgressDlgTest, ProgressMovesTheBarAndGrowsTheRange)
{
    struct ProgressCase {
        const char* text;
        int position;
        int range;
        int value;
        const char* shown;
    };
    // Applied in order to one open dialog.
    const ProgressCase cases[] = {
        {"PLU 1 다운로드 진행중", 500, 1000, 500, "PLU 1 다운로드 진행중"},
        {"", 750, 1000, 750, "750"},
        {"x", 1000, 1000, 1000, "x"},
        {"", 1200, 1250, 1200, "1200"},
        {"", 1251, 1301, 1251, "1251"},
        {"y", 300, 1301, 300, "y"},
    };
    dlg->Start("x", 1, kManualTick);
    for (const ProgressCase& c : cases) {
        // Ticking before each report shows that the report sets TickCount back to 0.
        dlg->OnWatchdog();
        dlg->SetProgress(c.text, c.position);
        EXPECT_EQ(dlg->RangeMax(), c.range) << c.position;
        EXPECT_EQ(Bar(*dlg)->GetRange(), c.range) << c.position;
        EXPECT_EQ(Bar(*dlg)->GetValue(), c.value) << c.position;
        EXPECT_EQ(Label(*dlg, Dlg::IDC_STATUS_TEXT), c.shown);
        EXPECT_EQ(dlg->TickCount(), 0);
    }
}

TEST_F(TransferProgressDlgTest, FinishFillsTheBarAndWaitsForTheUser)
{
    struct FinishCase {
        int full;
        int grownTo;  // a progress report first, 0 for none
        int range;
        int value;
    };
    // A full of 1 fills the bar to its range, 1000 or 1250 once a report has grown it; a full of 0
    // leaves the bar at 500 of 1000.
    const FinishCase cases[] = {{1, 0, 1000, 1000}, {1, 1200, 1250, 1250}, {0, 0, 1000, 500}};
    for (const FinishCase& c : cases) {
        // Gives each case a distinct trace value, for example 11200 for full 1 grown to 1200.
        SCOPED_TRACE(c.full * 10000 + c.grownTo);
        dlg->Start("x", 0, kManualTick);
        for (int i = 0; i < 5; ++i)
            dlg->OnWatchdog();
        // Five ticks have put a count in the line, so the check below proves that Finish clears
        // it.
        ASSERT_NE(Label(*dlg, Dlg::IDC_WATCH_LINE), "");
        if (c.grownTo != 0)
            dlg->SetProgress("", c.grownTo);
        dlg->Finish("다운로드 완료", 0, c.full);
        EXPECT_TRUE(dlg->IsOpen());
        // Finish stops the watchdog but keeps the dialog open until the user clicks, and the click
        // then ends it with END_DONE.
        EXPECT_TRUE(dlg->IsFinished());
        EXPECT_FALSE(dlg->IsWatchdogRunning());
        EXPECT_EQ(Bar(*dlg)->GetRange(), c.range);
        EXPECT_EQ(Bar(*dlg)->GetValue(), c.value);
        EXPECT_EQ(Label(*dlg, Dlg::IDC_WATCH_LINE), "");
        EXPECT_EQ(Label(*dlg, Dlg::IDC_END_BUTTON), "완료");
        EXPECT_EQ(Label(*dlg, Dlg::IDC_STATUS_TEXT), "다운로드 완료");
        EXPECT_EQ(showing, 1);
        Click(*dlg, Dlg::IDC_END_BUTTON);
        EXPECT_EQ(dlg->EndCode(), Dlg::END_DONE);
    }
}

// Every ending shows its whole text at the dialog's size: a long one takes the lines it needs
// and moves the bar and the buttons down with the dialog's edge; the next transfer's short text
// gives the dialog its first size back.
TEST_F(TransferProgressDlgTest, EveryEndingShowsItsWholeText)
{
    // Short and long endings in both languages, one with no spaces to break on and one with line
    // breaks of its own.
    const std::string lines[] = {
        "다운로드 완료",
        "Download Complete",
        "Scale 2 (127.0.0.2) refused the label (Error#6). The transfer was stopped on every scale; these hold only part "
        "of the label: 1 (127.0.0.1), 2 (127.0.0.2), 3 (127.0.0.3), 4 (192.168.100.200), 5 (192.168.100.201).",
        "저울 2 (127.0.0.2)이(가) 라벨을 거부했습니다 (오류 #6). 모든 저울에서 전송을 중지했습니다. 라벨의 일부만 가진 "
        "저울: 1 (127.0.0.1), 2 (127.0.0.2), 3 (127.0.0.3).",
        "[IP:192.168.100.200] PLU 123456 다운로드 진행중 [IP:192.168.100.201] PLU 123456 다운로드 진행중",
        "One line\nand a second\nand a third",
    };
    dlg->Start("x", 0, kManualTick);
    const wxSize first = dlg->Window()->GetSize();
    wxWindow* text = dlg->Window()->FindWindow(Dlg::IDC_STATUS_TEXT);
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        // Each ending needs a running transfer, since Finish does nothing while the dialog is
        // closed.
        dlg->Start("x", 0, kManualTick);
        dlg->Finish(line, 0, 0);
        // Waits until the shown window has the size of the new layout before any geometry is read.
        ASSERT_TRUE(WaitForWindowSize(dlg->Window(), 5000));
        EXPECT_EQ(Label(*dlg, Dlg::IDC_STATUS_TEXT), line);
        if (&line == &lines[0])
            SaveScreenshot(dlg->Window(), "transfer_progress_done");
        // An empty result is expected when the label shows its whole text.
        EXPECT_EQ(CutLabelText(text), "");
        // Nothing below the text lies on it, and the dialog holds all of it.
        const wxRect textRect = text->GetRect();
        for (int id : {Dlg::IDC_PROGRESS_BAR, Dlg::IDC_END_BUTTON}) {
            const wxRect r = dlg->Window()->FindWindow(id)->GetRect();
            EXPECT_GE(r.GetTop(), textRect.GetBottom()) << id;
            EXPECT_LE(r.GetBottom(), dlg->Window()->GetClientSize().y) << id;
        }
        // The buttons show their texts whole: as large as the toolkit's font wants them.
        for (int id : {Dlg::IDC_END_BUTTON, Dlg::IDC_SECOND_CANCEL}) {
            wxWindow* button = dlg->Window()->FindWindow(id);
            EXPECT_GE(button->GetSize().x, button->GetBestSize().x) << id;
            EXPECT_GE(button->GetSize().y, button->GetBestSize().y) << id;
        }
        Click(*dlg, Dlg::IDC_END_BUTTON);
    }
    // A short text again gives back the size measured after the first Start.
    dlg->Start("x", 0, kManualTick);
    EXPECT_EQ(dlg->Window()->GetSize(), first);
    Click(*dlg, Dlg::IDC_END_BUTTON);
}

TEST_F(TransferProgressDlgTest, FinishAndProgressDoNothingWhileClosed)
{
    // Before the dialog was ever opened: no window is made.
    dlg->Finish("완료", 0, 1);
    dlg->SetProgress("x", 10);
    EXPECT_EQ(dlg->Window(), nullptr);
    EXPECT_FALSE(dlg->IsFinished());

    dlg->Start("PLU 전송 준비중", 0, kManualTick);
    dlg->SetProgress("PLU 3 다운로드 진행중", 400);
    Click(*dlg, Dlg::IDC_END_BUTTON);
    ASSERT_FALSE(dlg->IsOpen());
    dlg->Finish("완료", 0, 1);
    dlg->SetProgress("late", 900);
    EXPECT_FALSE(dlg->IsFinished());
    // Reports after the close leave the text, the button, the bar and the END_STOPPED code from
    // the click as they were.
    EXPECT_EQ(Label(*dlg, Dlg::IDC_STATUS_TEXT), "PLU 3 다운로드 진행중");
    EXPECT_EQ(Label(*dlg, Dlg::IDC_END_BUTTON), "취소");
    EXPECT_EQ(Bar(*dlg)->GetValue(), 400);
    EXPECT_EQ(dlg->EndCode(), Dlg::END_STOPPED);
}

TEST_F(TransferProgressDlgTest, ButtonsAndKeysCloseWithTheirCodes)
{
    enum Press { kButton, kEnter, kNumpadEnter, kEscape, kSecondCancel };
    struct PressCase {
        const char* what;
        bool finished;
        Press press;
        bool closes;
        int code;
    };
    // While running, the end button and both Enter keys stop the transfer and Escape does nothing.
    // After the end they give END_DONE. The hidden cancel gives END_SECOND_CANCEL while running
    // but END_STOPPED after the end.
    const PressCase cases[] = {
        {"button while running", false, kButton, true, Dlg::END_STOPPED},
        {"Enter while running", false, kEnter, true, Dlg::END_STOPPED},
        {"keypad Enter while running", false, kNumpadEnter, true, Dlg::END_STOPPED},
        {"button after the end", true, kButton, true, Dlg::END_DONE},
        {"Enter after the end", true, kEnter, true, Dlg::END_DONE},
        {"Esc while running", false, kEscape, false, 0},
        {"Esc after the end", true, kEscape, true, Dlg::END_DONE},
        {"hidden cancel while running", false, kSecondCancel, true, Dlg::END_SECOND_CANCEL},
        {"hidden cancel after the end", true, kSecondCancel, true, Dlg::END_STOPPED},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.what);
        dlg->Start("x", 0, kManualTick);
        if (c.finished)
            dlg->Finish("완료", 0, 1);
        switch (c.press) {
        case kButton: Click(*dlg, Dlg::IDC_END_BUTTON); break;
        case kEnter: Key(*dlg, WXK_RETURN); break;
        case kNumpadEnter: Key(*dlg, WXK_NUMPAD_ENTER); break;
        case kEscape: Key(*dlg, WXK_ESCAPE); break;
        case kSecondCancel: Click(*dlg, Dlg::IDC_SECOND_CANCEL); break;
        }
        EXPECT_EQ(dlg->IsOpen(), !c.closes);
        EXPECT_EQ(dlg->Window()->IsShown(), !c.closes);
        EXPECT_EQ(showing, c.closes ? 0 : 1);
        if (c.closes) {
            EXPECT_EQ(dlg->EndCode(), c.code);
            EXPECT_FALSE(dlg->IsWatchdogRunning());
        } else {
            // Escape left it open, so it is closed here before the next case starts it.
            Click(*dlg, Dlg::IDC_END_BUTTON);
        }
        // A stop before the end leaves the transfer unfinished.
        if (c.closes && !c.finished) {
            EXPECT_FALSE(dlg->IsFinished());
        }
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(TransferProgressDlgTest, EveryTransferOpensItAfresh)
{
    dlg->Start("first", 0, kManualTick);
    dlg->SetProgress("", 1200);
    for (int i = 0; i < 6; ++i)
        dlg->OnWatchdog();
    dlg->Finish("완료", 0, 1);
    Click(*dlg, Dlg::IDC_END_BUTTON);
    wxDialog* window = dlg->Window();

    // The second start resets everything the first one left: the grown range of 1250, the tick
    // count of 6 and the finished state. The bar takes mode 1 as its value and the tick becomes
    // 40.
    dlg->Start("second", 1, 40);
    EXPECT_EQ(dlg->Window(), window);  // one window for the life of the library
    EXPECT_TRUE(dlg->IsOpen());
    EXPECT_FALSE(dlg->IsFinished());
    EXPECT_EQ(showing, 1);
    EXPECT_EQ(dlg->RangeMax(), 1000);
    EXPECT_EQ(Bar(*dlg)->GetRange(), 1000);
    EXPECT_EQ(Bar(*dlg)->GetValue(), 1);
    EXPECT_EQ(dlg->TickCount(), 0);
    EXPECT_EQ(Label(*dlg, Dlg::IDC_END_BUTTON), "취소");
    EXPECT_EQ(Label(*dlg, Dlg::IDC_STATUS_TEXT), "second");
    EXPECT_EQ(Label(*dlg, Dlg::IDC_WATCH_LINE), "");
    EXPECT_TRUE(dlg->IsWatchdogRunning());
    EXPECT_EQ(dlg->Tick(), 40);
}

TEST_F(TransferProgressDlgTest, DestroyedWhileItsTimerAndEventsArePending)
{
    // A real 5 ms tick, waited on only until it has fired once, far short of the seventeen ticks
    // that end in a stall.
    dlg->Start("x", 0, 5);
    // Its timer has ticked, far from the stall a slow machine would reach in a fixed time.
    ASSERT_TRUE(PumpUntil([&] { return dlg->TickCount() >= 1; }, 5000));
    ASSERT_TRUE(dlg->IsOpen());
    // The weak reference turns null once the window is destroyed, which shows the destruction
    // without touching freed memory.
    wxWeakRef<wxDialog> window = dlg->Window();
    // A click still in the queue when the library lets the dialog go.
    auto* click = new wxCommandEvent(wxEVT_BUTTON, Dlg::IDC_END_BUTTON);
    click->SetEventObject(window->FindWindow(Dlg::IDC_END_BUTTON));
    window->GetEventHandler()->QueueEvent(click);
    // Destroying the dialog must also destroy its window and write 0 to showing, with the click
    // still queued.
    dlg.reset();
    EXPECT_EQ(window.get(), nullptr);  // gone at once, not at idle time
    EXPECT_EQ(showing, 0);
    // Any late write by a handler would overwrite this 7.
    showing = 7;
    PumpEvents(100);
    EXPECT_EQ(showing, 7);  // nothing reached the dialog afterwards
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(TransferProgressDlgTest, DestroyWindowStopsTheWatchdogForTheLibrarysExit)
{
    dlg->Start("x", 0, 5);
    wxWeakRef<wxDialog> window = dlg->Window();
    // DestroyWindow removes the window and stops the timer, so 60 ms of 5 ms ticks bring no stall
    // box.
    dlg->DestroyWindow();
    EXPECT_EQ(window.get(), nullptr);
    EXPECT_FALSE(dlg->IsOpen());
    EXPECT_EQ(showing, 0);
    EXPECT_FALSE(dlg->IsWatchdogRunning());
    PumpEvents(60);
    EXPECT_TRUE(boxes.Shown().empty());
    // Late reports find nothing to show.
    dlg->SetProgress("x", 5);
    dlg->Finish("x", 0, 1);
    // The reports after DestroyWindow must not make a new window.
    EXPECT_EQ(dlg->Window(), nullptr);
}

TEST_F(TransferProgressDlgTest, RunModelessEndsWhenTheTransferFinishesOrStalls)
{
    // A transfer that finishes from the event loop: closed as the user would close it.
    wxTimer finisher;
    finisher.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dlg->Finish("done", 0, 1); });
    finisher.StartOnce(30);
    // RunModeless returns only once the dialog has closed, with its end code, and the window is
    // never modal.
    EXPECT_EQ(dlg->RunModeless("x", 0, kManualTick), Dlg::END_DONE);
    EXPECT_FALSE(dlg->IsOpen());
    EXPECT_FALSE(dlg->Window()->IsModal());
    EXPECT_EQ(showing, 0);
    // One that never reports: its watchdog stops it.
    EXPECT_EQ(dlg->RunModeless("x", 0, 5), Dlg::END_STOPPED);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kCommError});
    // Destroyed from inside the loop, as CodeExit does.
    wxTimer destroyer;
    destroyer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dlg.reset(); });
    destroyer.StartOnce(30);
    // Calls through raw, because dlg is reset inside the loop and is null by the time the call
    // returns.
    Dlg* raw = dlg.get();
    EXPECT_EQ(raw->RunModeless("x", 0, kManualTick), Dlg::END_STOPPED);
    EXPECT_EQ(dlg, nullptr);
}

}  // namespace

// A dialog without a watchdog never stops a transfer by itself: the line above the bar is the
// caller's, the button's hook runs before every close, and Escape closes at once without it.
TEST(TransferProgressDlgNoWatchdog, RunsNoTimerAndLeavesTheEndToItsCaller)
{
    MessageBoxRecorder boxes;
    int showing = -1;
    Dlg::Look look;
    // A dialog with no watchdog on which Escape ends the transfer: the next lines check that no
    // timer runs and no stall is reported.
    look.watchdog = false;
    look.escapeEnds = true;
    Dlg dlg(&showing, look);
    std::vector<std::string> hooked;
    // Records the line as it stands each time the hook runs, which shows the caller's line is
    // still there at that point.
    dlg.SetEndHook([&] { hooked.push_back(Label(dlg, Dlg::IDC_WATCH_LINE)); });

    dlg.Start("x", 0, 5);
    EXPECT_FALSE(dlg.IsWatchdogRunning());
    dlg.SetLine("42%");
    EXPECT_EQ(Label(dlg, Dlg::IDC_WATCH_LINE), "42%");
    // Many times the 16 ticks of 5 ms pass without a report: still open, no message.
    PumpEvents(300);
    EXPECT_TRUE(dlg.IsOpen());
    EXPECT_EQ(dlg.TickCount(), 0);
    EXPECT_TRUE(boxes.Shown().empty());

    Key(dlg, WXK_ESCAPE);
    EXPECT_FALSE(dlg.IsOpen());
    EXPECT_EQ(dlg.EndCode(), Dlg::END_STOPPED);
    EXPECT_EQ(showing, 0);
    // Escape closed it with END_STOPPED without running the end hook.
    EXPECT_TRUE(hooked.empty());

    const struct {
        bool finished;
        int code;
    } presses[] = {{false, Dlg::END_STOPPED}, {true, Dlg::END_DONE}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.finished);
        hooked.clear();
        dlg.Start("x", 0, 5);
        EXPECT_FALSE(dlg.IsWatchdogRunning());
        if (p.finished)
            dlg.Finish("done", 0, 1);
        dlg.SetLine("100%");
        Click(dlg, Dlg::IDC_END_BUTTON);
        EXPECT_FALSE(dlg.IsOpen());
        EXPECT_EQ(dlg.EndCode(), p.code);
        // The end button runs the hook once per close, running or finished, while the line still
        // reads "100%".
        EXPECT_EQ(hooked, std::vector<std::string>{"100%"});
    }
    // The others' dialogs keep their watchdog and their silent Escape.
    Dlg plain(&showing);
    plain.Start("x", 0, kManualTick);
    EXPECT_TRUE(plain.IsWatchdogRunning());
    Key(plain, WXK_ESCAPE);
    EXPECT_TRUE(plain.IsOpen());
}
