// The shared screenshot helper: a picture is saved only of a window drawn as the user sees it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "GuiTestSupport.h"

namespace {

// A window that paints nothing but black: what an unpainted capture holds.
class BlackWindow : public wxFrame {
public:
    BlackWindow() : wxFrame(nullptr, wxID_ANY, "black", wxDefaultPosition, wxSize(200, 120))
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxAutoBufferedPaintDC dc(this);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
        });
    }
};

// A window that paints only its top rows, in grey, leaving the rest of its height black.
class PartlyPainted : public wxFrame {
public:
    explicit PartlyPainted(int paintedRows)
        : wxFrame(nullptr, wxID_ANY, "partly", wxDefaultPosition, wxSize(200, 120))
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this, paintedRows](wxPaintEvent&) {
            wxAutoBufferedPaintDC dc(this);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            dc.SetBrush(*wxLIGHT_GREY_BRUSH);
            dc.SetPen(*wxTRANSPARENT_PEN);
            const wxSize client = GetClientSize();
            dc.DrawRectangle(0, 0, client.x, client.y * paintedRows / 100);
            // Thin black lines, as drawn pictures have: no block of their own.
            dc.SetPen(*wxBLACK_PEN);
            for (int x = 0; x < client.x; x += 8)
                dc.DrawLine(x, 0, x, client.y * paintedRows / 100);
        });
    }
};

std::string Shot(wxWindow* window, const std::string& name) { return SaveScreenshot(window, name); }

TEST(Screenshot, APaintedWindowIsSavedOnceItShows)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "painted", wxDefaultPosition, wxSize(240, 140));
    new wxPanel(frame);
    frame->Show();
    // Taken at once: the helper waits for the window to be on the screen and drawn.
    EXPECT_FALSE(SaveScreenshot(frame, "screenshot-painted").empty());
    frame->Destroy();
    PumpEvents(20);
}

TEST(Screenshot, AnUnpaintedCaptureFailsTheTest)
{
    auto* hidden = new wxFrame(nullptr, wxID_ANY, "hidden", wxDefaultPosition, wxSize(240, 140));
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(Shot(hidden, "screenshot-hidden").empty()), "not on the screen");
    hidden->Destroy();
    auto* black = new BlackWindow;
    black->Show();
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(Shot(black, "screenshot-black").empty()), "unpainted");
    black->Destroy();
    PumpEvents(20);
}

// A large black block (a quarter of the window or more) is an unpainted part; black lines and a
// small black band are drawn.
TEST(Screenshot, ACaptureWithALargeBlackBlockFailsTheTest)
{
    struct Case {
        int paintedRows;  // percent of the height
        bool fails;
    };
    for (const Case c : {Case{100, false}, Case{85, false}, Case{50, true}, Case{0, true}}) {
        SCOPED_TRACE(c.paintedRows);
        auto* frame = new PartlyPainted(c.paintedRows);
        frame->Show();
        const std::string name = "screenshot-partly-" + std::to_string(c.paintedRows);
        if (c.fails)
            EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(Shot(frame, name).empty()), "unpainted");
        else
            EXPECT_FALSE(Shot(frame, name).empty());
        frame->Destroy();
        PumpEvents(20);
    }
}

}  // namespace
