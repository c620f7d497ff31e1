/*
 * Pure string logic for each kind. FormatText converts between the raw and display forms,
 * DisplayText adds defaults for empty values plus the in-place and date rules, and RawValue and
 * ValueText read values back. Type and Delete edit a Typing snapshot, while Begin and End turn a
 * snapshot into the raw form for editing and back again. Dates use the settable m_mask with YY, MM
 * and DD places, and times use the fixed HH:MM:SS. While editing, numeric kinds overwrite digits
 * instead of inserting them, and backspace and Delete leave zeros behind.
 */
#include "itemora/maskededit/MaskedEditFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const kTimeMask = "HH:MM:SS";

// An empty string counts as all digits.
bool AllDigits(const std::string& s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The mask with its three places filled from the six raw digits.
std::string FillMask(const std::string& mask, const char* places[3], const std::string& raw)
{
    // Callers pass six characters. Mask "YY-MM-DD" with raw "240315" gives "24-03-15". Only the
    // first match of each place is filled, and a place missing from the mask gives an empty
    // result.
    std::string out = mask;
    for (int i = 0; i < 3; ++i) {
        const std::size_t at = out.find(places[i]);
        if (at == std::string::npos)
            return {};
        out[at] = raw[static_cast<std::size_t>(2 * i)];
        out[at + 1] = raw[static_cast<std::size_t>(2 * i + 1)];
    }
    return out;
}

// The six raw digits read from the places of the mask in a shown text.
std::string ReadMask(const std::string& mask, const char* places[3], const std::string& shown)
{
    // The shown text must have the mask's length. "24-03-15" read through "YY-MM-DD" gives
    // "240315". No digit check is made here; DisplayText makes it.
    if (shown.size() != mask.size())
        return {};
    std::string raw;
    for (int i = 0; i < 3; ++i) {
        const std::size_t at = mask.find(places[i]);
        if (at == std::string::npos || at + 1 >= shown.size())
            return {};
        raw += shown[at];
        raw += shown[at + 1];
    }
    return raw;
}

}  // namespace

// "DD/MM/YY" is accepted. "YYMM" is refused for lacking DD, and "YYY-MM-DD" is refused because YY
// is found twice.
bool MaskedEditFormat::SetMask(const std::string& mask)
{
    // Each place must be there, once and apart from the others, or dates cannot be read back.
    const char* places[3] = {"YY", "MM", "DD"};
    std::string used(mask.size(), ' ');
    for (const char* p : places) {
        const std::size_t at = mask.find(p);
        if (at == std::string::npos || mask.find(p, at + 1) != std::string::npos || used[at] != ' ' ||
            used[at + 1] != ' ')
            return false;
        used[at] = used[at + 1] = 'x';
    }
    m_mask = mask;
    return true;
}

std::string MaskedEditFormat::FormatText(const std::string& text, bool toRaw) const
{
    switch (kind) {
    case MEK_TEXT:
        // Text longer than maxLength gives an empty result; a negative maxLength acts as 0.
        return text.size() > static_cast<std::size_t>(std::max(0, maxLength)) ? std::string() : text;
    case MEK_WHOLE: {
        // The number is read and truncated: "12.9" becomes "12". Out-of-range values give empty.
        // Text that is not a number reads as 0 and passes only if 0 is within the range.
        const double v = std::strtod(text.c_str(), nullptr);
        if (!InRange(v))
            return {};
        char buf[32];
        std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(v));
        return buf;
    }
    case MEK_DECIMAL_2:
    case MEK_DECIMAL_3:
    case MEK_DECIMAL_4: {
        // Dots are removed and the digits read as one whole number, which the range is checked
        // against: "12.34" becomes 1234.
        if (toRaw) {
            std::string digits;
            for (char c : text)
                if (c != '.')
                    digits += c;
            const double v = std::strtod(digits.c_str(), nullptr);
            if (!InRange(v))
                return {};
            char buf[32];
            std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(v));
            return buf;
        }
        // The range is checked on the raw digits, and the point is then placed `decimals` from the
        // right, whichever of the three decimal kinds is set. With decimals 2, "1234" gives
        // "12.34", "34" gives "0.34" and "5" gives "0.05".
        if (!InRange(std::strtod(text.c_str(), nullptr)))
            return {};
        if (decimals < 1)
            return text;
        const std::size_t d = static_cast<std::size_t>(decimals);
        if (text.size() <= d)
            return std::string("0") + decimalChar + std::string(d - text.size(), '0') + text;
        return text.substr(0, text.size() - d) + decimalChar + text.substr(text.size() - d);
    }
    case MEK_DATE: {
        const char* places[3] = {"YY", "MM", "DD"};
        if (toRaw)
            return ReadMask(m_mask, places, text);
        // The display form needs exactly six raw characters.
        return text.size() == 6 ? FillMask(m_mask, places, text) : std::string();
    }
    case MEK_TIME: {
        const char* places[3] = {"HH", "MM", "SS"};
        if (toRaw)
            return ReadMask(kTimeMask, places, text);
        return text.size() == 6 ? FillMask(kTimeMask, places, text) : std::string();
    }
    default:
        return text;
    }
}

std::string MaskedEditFormat::DisplayText(const std::string& text, bool toRaw, bool inPlace, bool enabled) const
{
    std::string t = text;
    // Empty numbers become "0" and empty dates and times "000000"; empty text stays empty.
    if (t.empty()) {
        if (kind >= MEK_DECIMAL_2 && kind <= MEK_WHOLE)
            t = "0";
        else if (IsDateOrTime())
            t = "000000";
    }
    // In-place editors show the display form while enabled and the raw form while disabled.
    if (inPlace)
        return FormatText(t, !enabled);
    if (IsDateOrTime()) {
        // Six characters are taken as raw and formatted for display.
        if (t.size() == 6)
            return FormatText(t, false);
        // Eight characters are taken as the shown form and turned back into six raw digits.
        if (t.size() == 8) {
            // A shown date or time is read back through its mask; failing that, its
            // separators after the first character are dropped.
            const std::string read = FormatText(t, true);
            if (read.size() == 6 && AllDigits(read))
                return read;
            std::string raw(1, t[0]);
            for (std::size_t i = 1; i < t.size(); ++i)
                if (t[i] != '-' && t[i] != ':')
                    raw += t[i];
            return raw;
        }
        // Dates and times of any other length give empty.
        return {};
    }
    return FormatText(t, toRaw);
}

long MaskedEditFormat::RawValue(const std::string& shown) const
{
    if (shown.empty())
        return 0;
    std::string raw;
    // Text is read as a number as it stands: "12ab" gives 12 and "abc" gives 0. Six-character
    // dates and times are read directly, and everything else through its raw form. A failed
    // conversion is empty and reads as 0.
    if (kind == MEK_TEXT)
        raw = shown;
    else if (IsDateOrTime() && shown.size() == 6)
        raw = shown;
    else
        raw = FormatText(shown, true);
    return std::atol(raw.c_str());
}

std::string MaskedEditFormat::ValueText(const std::string& shown) const
{
    if (kind == MEK_TEXT)
        return shown;
    char buf[32];
    if (IsDateOrTime())
        std::snprintf(buf, sizeof buf, "%06ld", RawValue(shown));
    else
        std::snprintf(buf, sizeof buf, "%ld", RawValue(shown));
    return buf;
}

bool MaskedEditFormat::Type(Typing& t, char c) const
{
    // Removes the selection, or else the character before the caret, and collapses the selection
    // at the new caret.
    const auto erase = [&t] {
        if (t.HasSelection()) {
            const int a = std::min(t.selStart, t.selEnd), b = std::max(t.selStart, t.selEnd);
            t.text.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
            t.caret = a;
        } else if (t.caret > 0) {
            t.text.erase(static_cast<std::size_t>(t.caret - 1), 1);
            --t.caret;
        }
        t.selStart = t.selEnd = t.caret;
    };
    const auto insert = [&t](char ch) {
        if (t.HasSelection()) {
            const int a = std::min(t.selStart, t.selEnd), b = std::max(t.selStart, t.selEnd);
            t.text.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
            t.caret = a;
        }
        t.text.insert(t.text.begin() + t.caret, ch);
        ++t.caret;
        t.selStart = t.selEnd = t.caret;
    };
    // Clamping keeps insert and erase within the text when the control reports a caret past its
    // end.
    t.caret = std::clamp(t.caret, 0, static_cast<int>(t.text.size()));

    if (kind == MEK_TEXT) {
        if (c == '\b') {
            erase();
            return true;
        }
        // A full text refuses every character, even one that would only replace a selection.
        if (t.text.size() >= static_cast<std::size_t>(std::max(0, maxLength)))
            return false;
        insert(c);
        return true;
    }
    // Kinds outside the known range insert and erase freely.
    if (!IsNumeric()) {
        if (c == '\b')
            erase();
        else
            insert(c);
        return true;
    }
    if (c == '\b') {
        if (!t.editing) {
            erase();
            return true;
        }
        // While editing, backspace writes '0' over the character before the caret and moves left:
        // "1234" with the caret at 2 becomes "1034" with the caret at 1. It is refused with a
        // selection or at the start.
        if (t.HasSelection() || t.caret < 1)
            return false;
        t.text[static_cast<std::size_t>(t.caret - 1)] = '0';
        --t.caret;
        t.selStart = t.selEnd = t.caret;
        return true;
    }
    if (c < '0' || c > '9' || t.HasSelection())
        return false;
    // Overwrites the digit under the caret, or appends at the end: "1234" with the caret at 1 and
    // '9' typed gives "1934". The whole result must stay within the range, so with a maximum of
    // 999, typing at the end of "999" is refused.
    std::string candidate = t.text;
    if (static_cast<std::size_t>(t.caret) < candidate.size())
        candidate[static_cast<std::size_t>(t.caret)] = c;
    else
        candidate += c;
    // Only a value within the range is taken.
    if (!AllDigits(candidate) || !InRange(std::strtod(candidate.c_str(), nullptr)))
        return false;
    t.text = candidate;
    ++t.caret;
    t.selStart = t.selEnd = t.caret;
    return true;
}

bool MaskedEditFormat::Delete(Typing& t) const
{
    // Removes the digit at the caret and pads with '0' at the end, keeping the length: "1234" with
    // the caret at 1 becomes "1340". Returning false leaves the key to the control.
    if (!IsNumeric() || !t.editing || t.HasSelection() || t.caret < 0 ||
        static_cast<std::size_t>(t.caret) >= t.text.size())
        return false;
    t.text.erase(static_cast<std::size_t>(t.caret), 1);
    t.text += '0';
    return true;
}

void MaskedEditFormat::Begin(Typing& t) const
{
    // Shown form to raw: "24-03-15" becomes "240315" and "12.34" becomes "1234". The caret starts
    // at 0, so the first digit typed overwrites the first place.
    t.text = DisplayText(t.text, true, false, true);
    t.editing = true;
    t.caret = t.selStart = t.selEnd = 0;
}

void MaskedEditFormat::End(Typing& t) const
{
    if (!t.editing)
        return;
    if (IsDateOrTime()) {
        // Dates and times are cut or zero-padded to six digits before display: "2403" becomes
        // "240300".
        if (t.text.size() > 6)
            t.text.resize(6);
        while (t.text.size() < 6)
            t.text += '0';
    }
    // An empty text stays empty; anything else goes back to the display form.
    if (!t.text.empty())
        t.text = DisplayText(t.text, false, false, true);
    t.editing = false;
    t.caret = t.selStart = t.selEnd = 0;
}
