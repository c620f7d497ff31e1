// A workbook read that takes seconds, watched from the window's thread as a user sees it: how
// long the thread went without answering, whether the read's box came up with the cursor busy
// on the X server, and how soon the read ended once the box's Cancel was clicked through the
// X server.
#pragma once

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include <wx/button.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "ProcessorWait.h"
#include "TimeFactor.h"
#include "XlsxFixture.h"
#include "common/progress/WorkbookRead.h"

namespace longread {

// A book of one sheet whose row slowRow (one-based, 1 or 2) is some 100 MB of cells in column C,
// read in seconds; a row 1 above it holds headings in A1 and B1.
inline std::string SlowBook(int slowRow, const std::string& sheet = "PLU")
{
    const std::string r = std::to_string(slowRow);
    const std::string cell = "<c r=\"C" + r + "\"><v>7</v></c>";
    std::string rows;
    if (slowRow > 1)
        rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>PLU</t></is></c>"
               "<c r=\"B1\" t=\"inlineStr\"><is><t>Name</t></is></c></row>";
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>5</v></c>";
    const std::size_t count = (100u << 20) / cell.size();
    rows.reserve(rows.size() + count * cell.size() + 16);
    for (std::size_t i = 0; i < count; ++i)
        rows += cell;
    rows += "</row>";
    return xlsxfixture::Zip(xlsxfixture::Workbook({{sheet, rows}}), 1);
}

// Whether the window's top level shows the busy cursor, as the toolkit set it on the X server.
inline bool CursorIsBusy(wxWindow* window)
{
    wxWindow* top = wxGetTopLevelParent(window);
    GdkWindow* gdk = top != nullptr ? gtk_widget_get_window(top->m_widget) : nullptr;
    GdkCursor* cursor = gdk != nullptr ? gdk_window_get_cursor(gdk) : nullptr;
    return cursor != nullptr && gdk_cursor_get_cursor_type(cursor) == GDK_WATCH;
}

struct Seen {
    // The longest the window's thread left a 20 ms timer waiting, less what it waited meanwhile
    // for a processor that other programs held.
    long longestStallMs = 0;
    bool boxShown = false;
    bool busy = false;           // the cursor, when the box came up
    long cancelToReturnMs = -1;  // from the click on Cancel to the read's end; -1: no click
};

// Runs road, which reads a slow book and returns once the read has ended; once the read's box
// is on the screen, its Cancel is clicked. watched: a window whose cursor should be busy.
inline Seen ReadAndCancel(wxWindow* watched, const std::function<void()>& road)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    Seen seen;
    Clock::time_point last = Clock::now(), clicked{}, ended{};
    long long lastWaited = WaitedForProcessorNs();
    bool clicking = false;
    std::unique_ptr<CallLater> click;
    wxTimer ticks;
    ticks.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const Clock::time_point now = Clock::now();
        const long long waited = WaitedForProcessorNs();
        seen.longestStallMs = std::max(seen.longestStallMs, ms(now - last) - static_cast<long>((waited - lastWaited) / 1000000));
        last = now;
        lastWaited = waited;
        if (clicking) {
            // The read's box goes as the read ends, though the road may go on (a dialog stays).
            if (clicked != Clock::time_point{} && ended == Clock::time_point{} &&
                wxWindow::FindWindowByName(workbookread::kBoxName) == nullptr)
                ended = now;
            return;
        }
        auto* box = dynamic_cast<wxTopLevelWindow*>(wxWindow::FindWindowByName(workbookread::kBoxName));
        auto* cancel = box != nullptr ? dynamic_cast<wxButton*>(box->FindWindow(wxID_CANCEL)) : nullptr;
        if (cancel == nullptr || !box->IsShownOnScreen() || !gtk_widget_get_mapped(box->m_widget))
            return;
        seen.boxShown = true;
        seen.busy = CursorIsBusy(watched);
        clicking = true;
        // Outside the timer's own call, so that the timer goes on while the click is waited on.
        click = std::make_unique<CallLater>([&, cancel] {
            clicked = Clock::now();
            XInput::Click(cancel);
        });
    });
    ticks.Start(20);
    road();
    const Clock::time_point returned = Clock::now();
    ticks.Stop();
    seen.longestStallMs = std::max(seen.longestStallMs,
                                   ms(returned - last) - static_cast<long>((WaitedForProcessorNs() - lastWaited) / 1000000));
    if (clicked != Clock::time_point{})
        seen.cancelToReturnMs = ms((ended != Clock::time_point{} ? ended : returned) - clicked);
    return seen;
}

// What the user must have seen: the box with the busy cursor, a window thread that kept
// answering (within 0.3 s) and a read that ended within 0.5 s of Cancel; both limits a quiet
// machine's, scaled for a busy one.
inline void ExpectShownAnsweredAndCancelled(const Seen& seen)
{
    EXPECT_TRUE(seen.boxShown);
    EXPECT_TRUE(seen.busy);
    EXPECT_LT(seen.longestStallMs, test_time::ScaledMs(300));
    EXPECT_GE(seen.cancelToReturnMs, 0) << "the read ended before its Cancel was clicked";
    EXPECT_LT(seen.cancelToReturnMs, test_time::ScaledMs(500));
}

}  // namespace longread
