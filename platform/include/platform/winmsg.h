// Window handles and numbered messages across the plug-in boundary.
// An HWND is a pointer to a plain struct: a message procedure, the object
// that owns it and the toolkit window behind it. SendMessage calls the
// procedure at once on the calling thread, as the system expects.
#pragma once

#include <cstdint>

typedef unsigned int UINT;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;

extern "C" {

struct HWND__;
typedef struct HWND__* HWND;
typedef LRESULT (*WindowProc)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

struct HWND__ {
    WindowProc proc;   // may be null: messages then return 0
    void* owner;       // the object behind the procedure
    void* window;      // the toolkit window (a wxWindow*), parent for child windows
};

}  // extern "C"

inline LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == nullptr || hwnd->proc == nullptr)
        return 0;
    return hwnd->proc(hwnd, msg, wParam, lParam);
}

inline std::uint16_t LOWORD(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
inline std::uint16_t HIWORD(std::uintptr_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFF); }
