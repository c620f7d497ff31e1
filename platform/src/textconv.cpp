#include "platform/textconv.h"

#include <wx/strconv.h>

namespace {
wxCSConv& Cp949()
{
    static wxCSConv conv("CP949");
    return conv;
}
}  // namespace

wxString FromCp949(const std::string& bytes)
{
    if (bytes.empty())
        return wxString();
    // Plain ASCII needs no converter, and most data text is (numbers, most names).
    bool ascii = true;
    for (unsigned char c : bytes)
        ascii = ascii && c < 0x80 && c != 0;
    if (ascii)
        return wxString::FromAscii(bytes.data(), bytes.size());
    wxString s(bytes.data(), Cp949(), bytes.size());
    if (s.empty()) {
        // Bytes that are not valid code page 949: show what can be shown, byte by byte.
        for (unsigned char c : bytes)
            s += (c < 0x80) ? wxUniChar(c) : wxUniChar(0xFFFD);
    }
    return s;
}

std::string ToCp949(const wxString& text)
{
    if (text.empty())
        return std::string();
    wxCharBuffer buf = text.mb_str(Cp949());
    if (buf.data() == nullptr)
        return std::string();
    return std::string(buf.data(), buf.length());
}

wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}
