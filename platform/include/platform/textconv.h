// The one place where data text (code page 949 bytes) meets the toolkit's Unicode.
#pragma once

#include <string>
#include <wx/string.h>

wxString FromCp949(const std::string& bytes);
std::string ToCp949(const wxString& text);
// UTF-8 interface texts to the toolkit and back.
wxString FromUtf8(const std::string& text);
