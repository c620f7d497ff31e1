// A workbook read run off the window's thread, as every editor and Pelmora read a book: the
// window keeps painting and its timers keep running while the book is read; past half a second
// a small box shows how far the read has come, with a Cancel that stops it. The cursor is busy
// until the read ends, and input to the program's other windows waits for it.
#pragma once

#include <functional>

class wxWindow;

namespace workbookread {

// The box's name among the top-level windows, so that a caller (or a test) can find it.
inline constexpr const char* kBoxName = "WorkbookReadBox";
// How long a read runs before its box is shown, in milliseconds.
inline constexpr int kShowAfterMs = 500;

// Runs work (the opening and reading of a book, nothing that touches a window) on a thread of
// its own and waits for it here, running the event loop. True when it ran to its end; false when
// the user cancelled it: work's reads have then failed, and what it made is to be dropped.
bool Run(wxWindow* parent, const std::function<void()>& work);

}  // namespace workbookread
