// The panels' small controls: image button, colour static, font with its LOGFONT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "ColorEdit.h"
#include "ColorStatic.h"
#include "ImageButton.h"
#include "LinkLabel.h"
#include "LogFont.h"
#include "Pictures.h"
#include "GuiTestSupport.h"

namespace {

// Each test gets a shown 300x200 frame to parent its controls. Destroying the frame takes its
// child windows with it, so tests create controls with new and never delete them.
class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "controls", wxDefaultPosition, wxSize(300, 200));
        m_frame->Show();
        // Showing and destroying a top-level frame finish on later turns of the event loop, so
        // events are pumped after each.
        PumpEvents(20);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        PumpEvents(20);
    }
    wxFrame* m_frame = nullptr;
};

// How many pixels of the picture satisfy pred.
template <class Pred>
int CountPixels(const wxBitmap& bitmap, Pred pred)
{
    // The bitmap is converted to a wxImage once, then every row and column is walked. The
    // predicate receives red, green and blue as ints from 0 to 255.
    const wxImage image = bitmap.ConvertToImage();
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (pred(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)))
                ++n;
    return n;
}

wxColour PixelAt(const wxBitmap& bitmap, int x, int y)
{
    // The whole bitmap is converted on every call, so this suits a few spot checks rather than
    // loops.
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST_F(Controls, ImageButtonSlicesItsStrip)
{
    auto* button = new CImageButton(m_frame, 1, "Connect", wxPoint(0, 0), wxSize(70, 22));
    EXPECT_FALSE(button->Sliced());
    ASSERT_TRUE(button->SetBitmaps(kConnectButtonStrip, 5, 11, 11, 20, 20));
    EXPECT_EQ(MakeButtonStrip(kConnectButtonStrip).GetSize(), wxSize(200, 22));
    // The strip is 200 pixels wide and is cut into 5 slices, one for each count passed to
    // SetBitmaps: 200 / 5 = 40.
    EXPECT_EQ(button->StripImageWidth(), 40);
    // Each state picture is drawn at the button's own 70x22 size, not at the slice's 40-pixel
    // width.
    for (int i = 0; i < CImageButton::PICTURE_COUNT; ++i)
        EXPECT_EQ(button->StatePicture(i).GetSize(), wxSize(70, 22)) << i;
    // A strip that the resources do not hold builds nothing.
    EXPECT_FALSE(button->SetBitmaps(999, 5, 11, 11, 20, 20));
    // A failed SetBitmaps clears the slicing that the call before it had made; it does not leave
    // the old one in place.
    EXPECT_FALSE(button->Sliced());
    // Corners are copied unstretched: the strip's corner pixel lands in the picture's corner.
    ASSERT_TRUE(button->SetBitmaps(kNetButtonStrip, 5, 11, 12, 40, 6));
    const wxBitmap strip = MakeButtonStrip(kNetButtonStrip);
    // Picture 1 starts at strip x 52, so slices are 52 wide. Strip x 48 is then 4 pixels from its
    // slice's right edge, just as x 66 is 4 from the right edge of the 70-wide picture. The corner
    // is placed, not stretched.
    EXPECT_EQ(PixelAt(button->StatePicture(0), 66, 16), PixelAt(strip, 48, 20));
    // The top-left corner of the second slice lands unchanged at the top-left of picture 1.
    EXPECT_EQ(PixelAt(button->StatePicture(1), 5, 5), PixelAt(strip, 52 + 5, 5));
}

TEST_F(Controls, DisabledImageButtonShowsItsThirdPictureAndAGreyCaption)
{
    auto* button = new CImageButton(m_frame, 1, "NET", wxPoint(0, 0), wxSize(60, 26));
    ASSERT_TRUE(button->SetBitmaps(kConnectButtonStrip, 5, 11, 11, 20, 20));
    button->SetTextColor(wxColour(255, 0, 0));
    const auto reddish = [](int r, int g, int b) { return r > 150 && g < 100 && b < 100; };
    // The body colours are exact, so they show which picture is drawn. The normal body must appear
    // only while enabled, and the 200 grey only while disabled: one picture replaces the other
    // rather than being blended.
    const auto normalBody = [](int r, int g, int b) { return r == 214 && g == 222 && b == 236; };
    const auto disabledBody = [](int r, int g, int b) { return r == 200 && g == 200 && b == 200; };

    const wxBitmap enabled = button->Render();
    EXPECT_GT(CountPixels(enabled, reddish), 0);
    EXPECT_GT(CountPixels(enabled, normalBody), 0);
    EXPECT_EQ(CountPixels(enabled, disabledBody), 0);

    button->Disable();
    const wxBitmap disabled = button->Render();
    // While disabled, the red colour set by SetTextColor is not used for the caption at all.
    EXPECT_EQ(CountPixels(disabled, reddish), 0);
    EXPECT_EQ(CountPixels(disabled, normalBody), 0);
    EXPECT_GT(CountPixels(disabled, disabledBody), 0);
    // Caption pixels count as grey when each channel is within 40 of the system's grey-text
    // colour. Body pixels are excluded, so a system grey near 200 cannot pass on the body alone.
    const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    const auto greyText = [&](int r, int g, int b) {
        return std::abs(r - grey.Red()) < 40 && std::abs(g - grey.Green()) < 40 && std::abs(b - grey.Blue()) < 40 &&
               !(r == 200 && g == 200 && b == 200);
    };
    EXPECT_GT(CountPixels(disabled, greyText), 0);
}

TEST_F(Controls, ImageButtonKeepsItsOwnCaptionFont)
{
    auto* button = new CImageButton(m_frame, 1, "NET", wxPoint(0, 0), wxSize(45, 26));
    auto* font = new CLogFont("Arial");
    font->SetCharHeight(20);
    font->SetBold(true);
    // SetFont is given a font that is deleted right after, so the button must keep its own copy.
    button->SetFont(*font);
    delete font;
    // SetCharHeight(20) is stored as a height of -20. A negative LOGFONT height asks for the
    // character height rather than the cell height.
    EXPECT_EQ(button->CaptionFont().GetHeight(), -20);
    EXPECT_EQ(button->CaptionFont().GetFontWeight(), FW_BOLD);
    EXPECT_EQ(button->CaptionFont().GetFontName(), "Arial");
    EXPECT_TRUE(button->CaptionFont().IsOk());
}

TEST_F(Controls, ImageButtonIsPressedWithSpaceOrEnter)
{
    auto* button = new CImageButton(m_frame, 5, "Connect", wxPoint(0, 0), wxSize(95, 22));
    ASSERT_TRUE(button->SetBitmaps(kConnectButtonStrip, 5, 11, 11, 20, 20));
    // The window lives on after this body: its handler holds its own count.
    const auto clicksHeld = std::make_shared<int>(0);
    // A plain reference to the shared counter, so each case can reset and read it directly.
    int& clicks = *clicksHeld;
    // Only events with id 5 count, so button events from any other window on the frame are
    // ignored.
    m_frame->Bind(wxEVT_BUTTON, [clicksHeld](wxCommandEvent& e) { *clicksHeld += e.GetId() == 5; });
    // Key events go straight to the button's own handlers, with no focus and no real keyboard
    // involved.
    const auto key = [&](wxEventType type, int code) {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    };
    // Each case sends its keys in order and expects that many clicks. Space clicks only on
    // release, however many downs repeat before it; Enter clicks on the down itself.
    const struct {
        const char* what;
        bool enabled;
        std::vector<std::pair<wxEventType, int>> keys;
        int clicks;
    } cases[] = {
        // Space clicks when it is let go, as a push button does.
        {"space down", true, {{wxEVT_KEY_DOWN, WXK_SPACE}}, 0},
        {"space down and up", true, {{wxEVT_KEY_DOWN, WXK_SPACE}, {wxEVT_KEY_UP, WXK_SPACE}}, 1},
        {"space held", true, {{wxEVT_KEY_DOWN, WXK_SPACE}, {wxEVT_KEY_DOWN, WXK_SPACE}, {wxEVT_KEY_UP, WXK_SPACE}}, 1},
        {"space up alone", true, {{wxEVT_KEY_UP, WXK_SPACE}}, 0},
        {"enter", true, {{wxEVT_KEY_DOWN, WXK_RETURN}}, 1},
        {"keypad enter", true, {{wxEVT_KEY_DOWN, WXK_NUMPAD_ENTER}}, 1},
        {"another key", true, {{wxEVT_KEY_DOWN, 'A'}, {wxEVT_KEY_UP, 'A'}}, 0},
        {"disabled", false, {{wxEVT_KEY_DOWN, WXK_RETURN}, {wxEVT_KEY_DOWN, WXK_SPACE}, {wxEVT_KEY_UP, WXK_SPACE}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The enabled state carries over from one case to the next; the disabled case runs last.
        button->Enable(c.enabled);
        clicks = 0;
        for (const auto& [type, code] : c.keys)
            key(type, code);
        EXPECT_EQ(clicks, c.clicks);
        // A press that never ended goes with the focus.
        wxFocusEvent lost(wxEVT_KILL_FOCUS, button->GetId());
        // Losing the focus must drop any unfinished press. Otherwise the space up sent next would
        // click after "space down" and leave the count wrong.
        lost.SetEventObject(button);
        button->ProcessWindowEvent(lost);
        key(wxEVT_KEY_UP, WXK_SPACE);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(Controls, ColorStaticReplacesItsBrush)
{
    auto* label = new CColorStatic(m_frame, 1, "OPN[01]", wxPoint(0, 0), wxSize(79, 24));
    EXPECT_EQ(label->BkColor(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    EXPECT_EQ(label->TextColor(), wxColour(0, 0, 0));
    // The brush is kept so the test can check that SetBkColor builds a new brush rather than
    // recolouring the old one.
    const wxBrush before = label->BkBrush();
    label->SetBkColor(wxColour(200, 200, 200));
    label->SetTextColor(wxColour(255, 0, 0));
    EXPECT_FALSE(label->BkBrush().IsSameAs(before));
    EXPECT_EQ(label->BkBrush().GetColour(), wxColour(200, 200, 200));

    wxBitmap bitmap(10, 10, 24);
    wxMemoryDC dc(bitmap);
    // CtlColor sets both the text foreground and the text background on the context, so the text
    // is backed in the same colour as the returned brush.
    const wxBrush& brush = label->CtlColor(dc);
    EXPECT_EQ(brush.GetColour(), wxColour(200, 200, 200));
    EXPECT_EQ(dc.GetTextForeground(), wxColour(255, 0, 0));
    EXPECT_EQ(dc.GetTextBackground(), wxColour(200, 200, 200));
}

TEST_F(Controls, ColorEditIsWhiteWhileEditable)
{
    auto* edit = new CColorEdit(m_frame, 1, wxPoint(0, 0), wxSize(80, 24));
    // The stored colour shows only while the edit is read-only; while editable it stays white.
    edit->SetBkColor(wxColour(10, 20, 30));
    EXPECT_EQ(edit->GetBackgroundColour(), *wxWHITE);
    edit->SetReadOnly(true);
    EXPECT_EQ(edit->GetBackgroundColour(), wxColour(10, 20, 30));
    EXPECT_FALSE(edit->IsEditable());
    edit->SetReadOnly(false);
    EXPECT_EQ(edit->GetBackgroundColour(), *wxWHITE);
}

TEST_F(Controls, LinkLabelGradientFlashAndNotify)
{
    auto* label = new CLinkLabel(m_frame, 7, wxString(), wxPoint(0, 0), wxSize(40, 200));
    label->SetGradient(wxColour(0, 0, 0), wxColour(198, 99, 0));
    const wxBitmap drawn = label->Render();
    // The gradient runs from top to bottom over the 200 rows. Rows 0 and 199 take the exact end
    // colours. With 100 bands of 2 rows, row 100 is band 50: 198*50/99 = 100 and 99*50/99 = 50.
    EXPECT_EQ(PixelAt(drawn, 20, 0), wxColour(0, 0, 0));
    EXPECT_EQ(PixelAt(drawn, 20, 199), wxColour(198, 99, 0));
    EXPECT_EQ(PixelAt(drawn, 20, 100), wxColour(100, 50, 0));  // band 50 of 0..99

    label->SetLabel("flash");
    label->SetFlash(CLinkLabel::FLASH_TEXT);
    EXPECT_TRUE(label->FlashOn());
    // The flash timer switches the text off within 1.5 seconds of FLASH_TEXT.
    EXPECT_TRUE(PumpUntil([&] { return !label->FlashOn(); }, 1500));
    label->SetFlash(CLinkLabel::FLASH_NONE);
    // Stopping the flash leaves the text in its shown state, whatever phase the timer was in.
    EXPECT_TRUE(label->FlashOn());

    const auto clicksHeld = std::make_shared<int>(0);
    int& clicks = *clicksHeld;
    m_frame->Bind(wxEVT_BUTTON, [clicksHeld](wxCommandEvent& e) { *clicksHeld += e.GetId() == 7; });
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(label);
    // A left-button release alone acts as the click. It sends nothing until a link mode is set.
    label->ProcessWindowEvent(up);
    EXPECT_EQ(clicks, 0);  // no link behaviour asked for
    label->SetLink(CLinkLabel::LINK_NOTIFY);
    label->ProcessWindowEvent(up);
    EXPECT_EQ(clicks, 1);
}

TEST(LogFont, FromAFaceName)
{
    CLogFont font("MS Sans Serif");
    // Only the face name is given; every other field below is the class's default.
    const LOGFONT& lf = font.GetLogFont();
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
    EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH | FF_ROMAN);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(font.GetTextColor(), 0u);
    EXPECT_TRUE(font.IsOk());
}

TEST(LogFont, SettersReturnThePreviousValue)
{
    CLogFont font("Arial");
    EXPECT_EQ(font.SetHeight(-20), -12);
    // SetCharHeight returns the previous height of -20 and stores the new one as -15.
    EXPECT_EQ(font.SetCharHeight(15), -20);
    EXPECT_EQ(font.GetHeight(), -15);
    EXPECT_EQ(font.SetItalic(1), 0);
    EXPECT_EQ(font.SetUnderline(1), 0);
    EXPECT_EQ(font.SetFontName("DejaVu Sans"), "Arial");
    EXPECT_FALSE(font.SetBold(true));
    EXPECT_TRUE(font.SetBold(false));
    // SetBold(false) left the weight at FW_NORMAL, which SetFontWeight now returns. The
    // SetBold(true) after it reports true, so a weight of 500 already counts as bold.
    EXPECT_EQ(font.SetFontWeight(500), FW_NORMAL);
    EXPECT_TRUE(font.SetBold(true));
    EXPECT_EQ(font.GetFontWeight(), FW_BOLD);
    EXPECT_TRUE(font.GetUnderlined());
    EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_ITALIC);
}

TEST(LogFont, TextFormRoundTrip)
{
    CLogFont font("Arial");
    font.SetBold(true);
    font.SetTextColor(RGB(0, 0, 0x50));
    // The text form is the LOGFONT fields in order, then the face name, then the COLORREF as a
    // decimal. RGB(0, 0, 0x50) is 0x50 << 16 = 5242880.
    EXPECT_EQ(font.ToText(), "-12,0,0,0,700,0,0,0,1,0,0,2,18,Arial,5242880");
    CLogFont other("Courier");
    ASSERT_TRUE(other.FromText(font.ToText()));
    EXPECT_EQ(other.ToText(), font.ToText());
    // The whole structure is compared byte for byte. "Courier" is longer than "Arial", so FromText
    // must also clear the face-name bytes past the new terminator.
    EXPECT_EQ(std::memcmp(&other.GetLogFont(), &font.GetLogFont(), sizeof(LOGFONT)), 0);
    // Texts that are not of the form change nothing.
    const std::string face40(40, 'F');
    // The bad texts are: too few fields, an empty text, a 40-character face that does not fit
    // LOGFONT's 32-character face buffer, and a colour that is not a number. Each must be rejected
    // before any field is written.
    for (const std::string& bad : {std::string("1,2,3"), std::string(""), "-12,0,0,0,700,0,0,0,1,0,0,2,18," + face40 + ",0",
                                   std::string("-12,0,0,0,700,0,0,0,1,0,0,2,18,Arial,x")}) {
        EXPECT_FALSE(other.FromText(bad)) << bad;
        EXPECT_EQ(other.ToText(), font.ToText());
    }
}

TEST(LogFont, TextColourGoesToTheDeviceContext)
{
    CLogFont font("Arial");
    wxBitmap bitmap(4, 4, 24);
    wxMemoryDC dc(bitmap);
    // A colour set before any context exists is only stored.
    font.SetTextColor(RGB(1, 2, 3));  // no context yet
    font.SetDC(&dc);
    // Once SetDC has been called, SetTextColor also sets the context's text foreground.
    font.SetTextColor(RGB(10, 20, 30));
    EXPECT_EQ(dc.GetTextForeground(), wxColour(10, 20, 30));
    EXPECT_EQ(font.GetTextColor(), RGB(10, 20, 30));
}

}  // namespace
