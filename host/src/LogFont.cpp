/*
 * Keeps a LOGFONT record as the source of truth and derives its wxFont base from it. Every
 * constructor and setter writes m_lf and then calls Rebuild, which replaces the wxFont part, so
 * wxFont state set directly on the object is lost at the next change. The text colour lives beside
 * the record and reaches a device context only when SetDC has supplied one. ToText and FromText
 * turn the record and colour into a comma-separated line and back, and PickFont passes them
 * through the system font dialog.
 */
#include "LogFont.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/fontdlg.h>

CLogFont::CLogFont(const char* faceName)
{
    // A negative height asks for a character height; Rebuild uses its magnitude, so this gives a
    // 12-pixel font.
    m_lf.lfHeight = -12;
    m_lf.lfWeight = FW_NORMAL;
    m_lf.lfCharSet = DEFAULT_CHARSET;
    m_lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    m_lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    m_lf.lfQuality = PROOF_QUALITY;
    m_lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    // The face name is cut to 31 bytes and always terminated, and a null name gives an empty face.
    std::snprintf(m_lf.lfFaceName, sizeof m_lf.lfFaceName, "%s", faceName != nullptr ? faceName : "");
    Rebuild();
}

CLogFont::CLogFont(const LOGFONT& lf) : m_lf(lf)
{
    // The last byte is forced to zero so a record whose name fills the field is still a terminated
    // string.
    m_lf.lfFaceName[sizeof m_lf.lfFaceName - 1] = '\0';
    Rebuild();
}

CLogFont::CLogFont(const wxFont& font)
{
    // The pixel height is negated so it counts as a character height; a zero result falls back to
    // -12.
    m_lf.lfHeight = font.IsOk() ? -font.GetPixelSize().y : -12;
    if (m_lf.lfHeight == 0)
        m_lf.lfHeight = -12;
    m_lf.lfWeight = font.IsOk() ? font.GetNumericWeight() : FW_NORMAL;
    // Any style other than normal, italic or slant, counts as italic.
    m_lf.lfItalic = font.IsOk() && font.GetStyle() != wxFONTSTYLE_NORMAL;
    m_lf.lfUnderline = font.IsOk() && font.GetUnderlined();
    m_lf.lfStrikeOut = font.IsOk() && font.GetStrikethrough();
    m_lf.lfCharSet = DEFAULT_CHARSET;
    m_lf.lfQuality = PROOF_QUALITY;
    m_lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    if (font.IsOk())
        std::snprintf(m_lf.lfFaceName, sizeof m_lf.lfFaceName, "%s", font.GetFaceName().utf8_str().data());
    Rebuild();
}

void CLogFont::Rebuild()
{
    // Rebuild uses only height, face, italic, underline, strike-out and weight; the other fields
    // are kept in the record only. A height of 0 means 12 pixels, and the size is capped, so -2000
    // builds a 1000-pixel font while m_lf keeps -2000.
    const int pixels = m_lf.lfHeight != 0 ? std::abs(m_lf.lfHeight) : 12;
    wxFontInfo info(wxSize(0, std::min(pixels, 1000)));
    info.FaceName(wxString::FromUTF8(m_lf.lfFaceName))
        .Italic(m_lf.lfItalic != 0)
        .Underlined(m_lf.lfUnderline != 0)
        .Strikethrough(m_lf.lfStrikeOut != 0);
    wxFont font(info);
    // A weight of 0 becomes 400, and any other weight is held within 1 to 1000.
    font.SetNumericWeight(std::clamp(m_lf.lfWeight != 0 ? static_cast<int>(m_lf.lfWeight) : FW_NORMAL, 1, 1000));
    // Only the wxFont base is assigned, so m_lf, the colour and the device-context pointer stay as
    // they are.
    wxFont::operator=(font);
}

void CLogFont::SetTextColor(COLORREF color)
{
    m_textColor = color;
    // Without a device context the colour is only stored, for ToText and PickFont.
    if (m_dc != nullptr)
        m_dc->SetTextForeground(ColourOf(color));
}

void CLogFont::SetLogFont(const LOGFONT& lf)
{
    m_lf = lf;
    m_lf.lfFaceName[sizeof m_lf.lfFaceName - 1] = '\0';
    Rebuild();
}

namespace {
template <class T>
T Swap(T& field, T value)
{
    T old = field;
    field = value;
    return old;
}
}  // namespace

// Each generated setter swaps in the new field value, rebuilds the font and returns the old value.
#define LOGFONT_SETTER(Type, Name, field)             \
    Type CLogFont::Name(Type v)                       \
    {                                                 \
        const Type old = Swap(m_lf.field, v);         \
        Rebuild();                                    \
        return old;                                   \
    }
LOGFONT_SETTER(std::int32_t, SetHeight, lfHeight)
LOGFONT_SETTER(std::int32_t, SetWidth, lfWidth)
LOGFONT_SETTER(std::int32_t, SetEscapement, lfEscapement)
LOGFONT_SETTER(std::int32_t, SetOrientation, lfOrientation)
LOGFONT_SETTER(std::int32_t, SetFontWeight, lfWeight)
LOGFONT_SETTER(std::uint8_t, SetItalic, lfItalic)
LOGFONT_SETTER(std::uint8_t, SetUnderline, lfUnderline)
LOGFONT_SETTER(std::uint8_t, SetStrikeOut, lfStrikeOut)
LOGFONT_SETTER(std::uint8_t, SetCharSet, lfCharSet)
LOGFONT_SETTER(std::uint8_t, SetOutPrecision, lfOutPrecision)
LOGFONT_SETTER(std::uint8_t, SetClipPrecision, lfClipPrecision)
LOGFONT_SETTER(std::uint8_t, SetQuality, lfQuality)
LOGFONT_SETTER(std::uint8_t, SetPitchAndFamily, lfPitchAndFamily)
#undef LOGFONT_SETTER

std::int32_t CLogFont::SetCharHeight(std::int32_t v)
{
    // A character height is asked for by a negative cell height.
    return SetHeight(v > 0 ? -v : v);
}

std::string CLogFont::SetFontName(const char* name)
{
    std::string old = m_lf.lfFaceName;
    std::snprintf(m_lf.lfFaceName, sizeof m_lf.lfFaceName, "%s", name != nullptr ? name : "");
    Rebuild();
    return old;
}

bool CLogFont::SetBold(bool bold)
{
    // The test uses a threshold of 500, so a previous weight of 600 reports true even though it
    // was not 700.
    const bool was = m_lf.lfWeight >= 500;
    SetFontWeight(bold ? FW_BOLD : FW_NORMAL);
    return was;
}

std::string CLogFont::ToText() const
{
    char buf[256];
    // FromText reads the face name up to the next comma, so the text round-trips only for names
    // without one.
    std::snprintf(buf, sizeof buf, "%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%s,%u", m_lf.lfHeight, m_lf.lfWidth,
                  m_lf.lfEscapement, m_lf.lfOrientation, m_lf.lfWeight, m_lf.lfItalic, m_lf.lfUnderline,
                  m_lf.lfStrikeOut, m_lf.lfCharSet, m_lf.lfOutPrecision, m_lf.lfClipPrecision, m_lf.lfQuality,
                  m_lf.lfPitchAndFamily, m_lf.lfFaceName, static_cast<unsigned>(m_textColor));
    return buf;
}

bool CLogFont::FromText(const std::string& text)
{
    // Thirteen numbers, the face name up to the next ",", then the colour.
    long numbers[13];
    const char* p = text.c_str();
    for (long& n : numbers) {
        char* end = nullptr;
        // Base 0 accepts decimal, 0x hex or leading-zero octal, and each number must be followed
        // directly by a comma.
        n = std::strtol(p, &end, 0);
        if (end == p || *end != ',')
            return false;
        p = end + 1;
    }
    const char* comma = std::strchr(p, ',');
    // Allows at most 31 name bytes; the terminator comes from the zeroed lf.
    if (comma == nullptr || comma - p >= static_cast<long>(sizeof m_lf.lfFaceName))
        return false;
    char* end = nullptr;
    const unsigned long color = std::strtoul(comma + 1, &end, 0);
    // The colour must run to the end of the text, with nothing after it.
    if (end == comma + 1 || *end != '\0')
        return false;
    LOGFONT lf{};
    lf.lfHeight = static_cast<std::int32_t>(numbers[0]);
    lf.lfWidth = static_cast<std::int32_t>(numbers[1]);
    lf.lfEscapement = static_cast<std::int32_t>(numbers[2]);
    lf.lfOrientation = static_cast<std::int32_t>(numbers[3]);
    lf.lfWeight = static_cast<std::int32_t>(numbers[4]);
    std::uint8_t* bytes[] = {&lf.lfItalic,        &lf.lfUnderline,     &lf.lfStrikeOut, &lf.lfCharSet,
                             &lf.lfOutPrecision,  &lf.lfClipPrecision, &lf.lfQuality,   &lf.lfPitchAndFamily};
    // Byte fields keep only their low 8 bits; for example, 300 is stored as 44.
    for (int i = 0; i < 8; ++i)
        *bytes[i] = static_cast<std::uint8_t>(numbers[5 + i]);
    std::memcpy(lf.lfFaceName, p, static_cast<size_t>(comma - p));
    // The object changes only here, after every check has passed, so a failed parse leaves it as
    // it was.
    SetLogFont(lf);
    m_textColor = static_cast<COLORREF>(color);
    return true;
}

bool CLogFont::PickFont(wxWindow* parent)
{
    wxFontData data;
    data.SetInitialFont(*this);
    data.SetColour(ColourOf(m_textColor));
    data.EnableEffects(true);
    wxFontDialog dlg(parent, data);
    if (dlg.ShowModal() != wxID_OK)
        return false;
    const wxFontData& chosen = dlg.GetFontData();
    // The new CLogFont starts with colour 0 and no device context, so the chosen colour is set
    // after the assignment, and a context given earlier through SetDC is no longer linked.
    const COLORREF color = ColorRefOf(chosen.GetColour());
    *this = CLogFont(chosen.GetChosenFont());
    SetTextColor(color);
    return true;
}
