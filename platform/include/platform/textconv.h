// The one place where data text (code page 949 bytes) meets the toolkit's Unicode.
// The trip is lossless: a byte that is not part of a code page 949 character shows as a
// private-use character (U+F780 + the byte - 0x80) and turns back into the same byte.
#pragma once

#include <cstddef>
#include <string>
#include <wx/string.h>

#include "platform/cp949.h"

class wxTextCtrl;

wxString FromCp949(const std::string& bytes);
// A character that code page 949 cannot hold becomes "?"; where text is typed such
// characters are refused first (FindNonCp949, LimitCp949).
std::string ToCp949(const wxString& text);
// The same, and whether any character had to be taken as "?".
std::string ToCp949(const wxString& text, bool& changed);
// The index of the first character of text that code page 949 cannot hold, or wxString::npos.
std::size_t FindNonCp949(const wxString& text);
// Code page 949 bytes of text, or false when a character cannot be held.
bool TryToCp949(const wxString& text, std::string& out);
// UTF-8 interface texts to the toolkit and back.
wxString FromUtf8(const std::string& text);
// A path as the toolkit's widgets hold it and back to the file system's own bytes: names that
// are not UTF-8 (code page 949 ones) survive the trip.
std::string FileSystemPath(const wxString& path);
wxString ToolkitPath(const std::string& path);
// Before the toolkit starts: the toolkit's file chooser shows a name that is not UTF-8 as code
// page 949 (labels named by the older program), so such files are listed, readably. The
// toolkit's own conversion of names stays UTF-8. A setting the user made is kept.
void UseCp949FileNames();
// A file system path (or an English message naming one) as UTF-8 for a message box: each
// name between slashes that is not UTF-8 is read as code page 949, the way the older
// program named its files. For showing only.
std::string PathForDisplay(const std::string& path);

// Keeps an edit's text within maxBytes bytes of code page 949 and free of characters that
// code page 949 cannot hold, whether typed or pasted: a text too long is cut at a character's
// end, a character that cannot be held undoes the change; either way a box says why.
void LimitCp949(wxTextCtrl* edit, std::size_t maxBytes);
// The box texts of the limit (UTF-8).
std::string Cp949LimitMessage(std::size_t maxBytes);
std::string Cp949RefusedMessage(const wxString& character);
