#include "platform/textconv.h"

#include <wx/strconv.h>
#include <wx/textctrl.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/ui.h"
#include "platformtexts.h"

namespace {

constexpr wchar_t kRawBase = 0xF780;  // U+F780..U+F7FF stand for stray bytes 0x80..0xFF

bool IsRaw(wxUniChar c) { return c.GetValue() >= 0xF780 && c.GetValue() <= 0xF7FF; }

// Both directions as tables, made once from the C library's converter, so that every
// pair is judged alone and one bad pair never spoils the text around it.
struct Tables {
    std::array<wchar_t, 0x7E * 0x100> decode{};  // (lead - 0x81) * 256 + trail -> char, 0 = none
    std::unordered_map<wchar_t, unsigned short> encode;

    Tables()
    {
        wxCSConv conv("CP949");
        if (!conv.IsOk())
            return;
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x41; trail <= 0xFE; ++trail) {
                if (!cp949::IsTrailByte(static_cast<unsigned char>(trail)))
                    continue;
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                wchar_t out[4] = {};
                const std::size_t n = conv.ToWChar(out, 4, pair, 2);
                if (n != 1 || out[0] < 0x80 || (out[0] >= kRawBase && out[0] <= 0xF7FF))
                    continue;
                decode[(lead - 0x81) * 0x100 + trail] = out[0];
                encode.emplace(out[0], static_cast<unsigned short>(lead << 8 | trail));
            }
        }
    }
};

const Tables& Cp949()
{
    static const Tables tables;
    return tables;
}

// Appends the bytes of c; false when code page 949 cannot hold it.
bool AppendChar(const Tables& t, wxUniChar c, std::string& out)
{
    const wxUniChar::value_type v = c.GetValue();
    if (v < 0x80) {
        out += static_cast<char>(v);
        return true;
    }
    if (IsRaw(c)) {
        out += static_cast<char>(v - kRawBase + 0x80);
        return true;
    }
    const auto it = t.encode.find(static_cast<wchar_t>(v));
    if (it == t.encode.end())
        return false;
    out += static_cast<char>(it->second >> 8);
    out += static_cast<char>(it->second & 0xFF);
    return true;
}

}  // namespace

wxString FromCp949(const std::string& bytes)
{
    wxString s;
    // Plain ASCII needs no table, and most data text is (numbers, codes, most names).
    bool ascii = true;
    for (unsigned char c : bytes)
        ascii = ascii && c < 0x80 && c != 0;
    if (ascii)
        return wxString::FromAscii(bytes.data(), bytes.size());
    const Tables& t = Cp949();
    s.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            s += wxUniChar(c);
            ++i;
            continue;
        }
        if (cp949::CharLength(bytes.data(), bytes.size(), i) == 2) {
            const wchar_t w = t.decode[(c - 0x81) * 0x100 + static_cast<unsigned char>(bytes[i + 1])];
            if (w != 0) {
                s += wxUniChar(w);
                i += 2;
                continue;
            }
        }
        s += wxUniChar(static_cast<wxUniChar::value_type>(kRawBase + (c - 0x80)));
        ++i;
    }
    return s;
}

bool TryToCp949(const wxString& text, std::string& out)
{
    out.clear();
    const Tables& t = Cp949();
    for (wxUniChar c : text)
        if (!AppendChar(t, c, out))
            return false;
    return true;
}

std::string ToCp949(const wxString& text)
{
    bool changed = false;
    return ToCp949(text, changed);
}

std::string ToCp949(const wxString& text, bool& changed)
{
    std::string out;
    // Two bytes a character at most: a long text is not copied as it grows.
    out.reserve(text.length() * 2);
    const Tables& t = Cp949();
    changed = false;
    for (wxUniChar c : text)
        if (!AppendChar(t, c, out)) {
            out += '?';
            changed = true;
        }
    return out;
}

std::size_t FindNonCp949(const wxString& text)
{
    const Tables& t = Cp949();
    std::string scratch;
    std::size_t index = 0;
    for (wxUniChar c : text) {
        scratch.clear();
        if (!AppendChar(t, c, scratch))
            return index;
        ++index;
    }
    return wxString::npos;
}

wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

// The dialog names files as the toolkit decoded them (wxConvFileName); only the same
// conversion gives back the bytes on disk, as with a label saved under code page 949 bytes
// by the older program.
std::string FileSystemPath(const wxString& path)
{
    const wxCharBuffer bytes = path.fn_str();
    if (bytes.data() != nullptr && (bytes.length() > 0 || path.empty()))
        return std::string(bytes.data(), bytes.length());
    return path.utf8_string();
}

wxString ToolkitPath(const std::string& path)
{
    const wxString name(path.c_str(), *wxConvFileName);
    return name.empty() && !path.empty() ? FromUtf8(path) : name;
}

void UseCp949FileNames()
{
    // GLib reads the list once, at its first name; the toolkit takes only its first entry.
    setenv("G_FILENAME_ENCODING", "UTF-8,CP949", 0);
}

std::string PathForDisplay(const std::string& path)
{
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, slash - start);
        if (name.empty() || !FromUtf8(name).empty())
            out += name;
        else
            out += FromCp949(name).utf8_string();
        if (slash < path.size())
            out += '/';
        start = slash + 1;
    }
    return out;
}

std::string Cp949LimitMessage(std::size_t maxBytes)
{
    return PlatformString(PlatformText::FieldLimit, std::to_string(maxBytes));
}

std::string Cp949RefusedMessage(const wxString& character)
{
    return PlatformString(PlatformText::CharRefused, character.utf8_string());
}

void LimitCp949(wxTextCtrl* edit, std::size_t maxBytes)
{
    if (edit == nullptr)
        return;
    // The control's own limit would count a Hangul character as one; the bytes decide here.
    edit->SetMaxLength(0);
    edit->Bind(wxEVT_TEXT, [edit, maxBytes](wxCommandEvent& event) {
        event.Skip();
        const wxString value = edit->GetValue();
        std::string message;
        wxString kept;
        const std::size_t bad = FindNonCp949(value);
        if (bad != wxString::npos) {
            message = Cp949RefusedMessage(wxString(value[bad]));
            for (wxUniChar c : value)
                if (FindNonCp949(wxString(c)) == wxString::npos)
                    kept += c;
        } else {
            kept = value;
        }
        const std::string bytes = ToCp949(kept);
        if (bytes.size() > maxBytes) {
            kept = FromCp949(cp949::Fit(bytes, maxBytes));
            if (message.empty())
                message = Cp949LimitMessage(maxBytes);
        }
        if (message.empty())
            return;
        const long at = edit->GetInsertionPoint();
        edit->ChangeValue(kept);
        edit->SetInsertionPoint(std::min<long>(at, edit->GetLastPosition()));
        AfxMessageBox(message, MB_ICONEXCLAMATION);
    });
}
