// A font that keeps its LOGFONT and a text colour, with the colour and font records the
// system stores.
#pragma once

#include <cstdint>
#include <string>

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>

// A colour as the system stores it: red in the lowest byte.
typedef std::uint32_t COLORREF;
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) { return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16; }
inline wxColour ColourOf(COLORREF c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline COLORREF ColorRefOf(const wxColour& c) { return RGB(c.Red(), c.Green(), c.Blue()); }

// The font description the system keeps with a font (60 bytes).
struct LOGFONT {
    std::int32_t lfHeight;
    std::int32_t lfWidth;
    std::int32_t lfEscapement;
    std::int32_t lfOrientation;
    std::int32_t lfWeight;
    std::uint8_t lfItalic;
    std::uint8_t lfUnderline;
    std::uint8_t lfStrikeOut;
    std::uint8_t lfCharSet;
    std::uint8_t lfOutPrecision;
    std::uint8_t lfClipPrecision;
    std::uint8_t lfQuality;
    std::uint8_t lfPitchAndFamily;
    char lfFaceName[32];
};
static_assert(sizeof(LOGFONT) == 60, "LOGFONT is 60 bytes");

enum : int { FW_NORMAL = 400, FW_BOLD = 700 };
enum : std::uint8_t {
    DEFAULT_CHARSET = 1,
    OUT_DEFAULT_PRECIS = 0,
    CLIP_DEFAULT_PRECIS = 0,
    PROOF_QUALITY = 2,
    VARIABLE_PITCH = 2,
    FF_ROMAN = 0x10,
};

// A font that keeps its LOGFONT; every change builds the font again from it.
class CLogFont : public wxFont {
public:
    // Height -12, normal weight, roman family, variable pitch.
    explicit CLogFont(const char* faceName);
    explicit CLogFont(const LOGFONT& lf);
    // Adopts an existing font and reads its description.
    explicit CLogFont(const wxFont& font);

    // Applied at once to the device context when one is set.
    void SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    void SetDC(wxDC* dc) { m_dc = dc; }

    // Each setter returns the previous value.
    std::int32_t SetHeight(std::int32_t v);
    std::int32_t SetCharHeight(std::int32_t v);  // a character height: stored negative
    std::int32_t SetWidth(std::int32_t v);
    std::int32_t SetEscapement(std::int32_t v);
    std::int32_t SetOrientation(std::int32_t v);
    std::int32_t SetFontWeight(std::int32_t v);
    std::uint8_t SetItalic(std::uint8_t v);
    std::uint8_t SetUnderline(std::uint8_t v);
    std::uint8_t SetStrikeOut(std::uint8_t v);
    std::uint8_t SetCharSet(std::uint8_t v);
    std::uint8_t SetOutPrecision(std::uint8_t v);
    std::uint8_t SetClipPrecision(std::uint8_t v);
    std::uint8_t SetQuality(std::uint8_t v);
    std::uint8_t SetPitchAndFamily(std::uint8_t v);
    std::string SetFontName(const char* name);
    // Weight 700 or 400; returns whether the previous weight was 500 or more.
    bool SetBold(bool bold);

    std::int32_t GetHeight() const { return m_lf.lfHeight; }
    std::int32_t GetWidth() const { return m_lf.lfWidth; }
    std::int32_t GetEscapement() const { return m_lf.lfEscapement; }
    std::int32_t GetOrientation() const { return m_lf.lfOrientation; }
    std::int32_t GetFontWeight() const { return m_lf.lfWeight; }
    std::uint8_t GetItalic() const { return m_lf.lfItalic; }
    std::uint8_t GetUnderline() const { return m_lf.lfUnderline; }
    std::uint8_t GetStrikeOut() const { return m_lf.lfStrikeOut; }
    std::uint8_t GetCharSet() const { return m_lf.lfCharSet; }
    std::uint8_t GetOutPrecision() const { return m_lf.lfOutPrecision; }
    std::uint8_t GetClipPrecision() const { return m_lf.lfClipPrecision; }
    std::uint8_t GetQuality() const { return m_lf.lfQuality; }
    std::uint8_t GetPitchAndFamily() const { return m_lf.lfPitchAndFamily; }
    std::string GetFontName() const { return m_lf.lfFaceName; }
    const LOGFONT& GetLogFont() const { return m_lf; }
    void SetLogFont(const LOGFONT& lf);

    // "%i,...,%s,%u": the thirteen numbers, the face name and the text colour.
    std::string ToText() const;
    // Takes a text of that form; false (and nothing changed) when it is not one.
    bool FromText(const std::string& text);
    // The system's font dialog, starting from this font; true when a choice was adopted.
    bool PickFont(wxWindow* parent);

private:
    void Rebuild();

    LOGFONT m_lf{};
    COLORREF m_textColor = 0;
    wxDC* m_dc = nullptr;
};
