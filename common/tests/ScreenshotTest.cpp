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

}  // namespace
