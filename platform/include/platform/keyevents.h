// The keyboard-event service: while started, every key going down, repeating
// or coming up anywhere in the program is told to the one registered window as
// a numbered message, whose arguments DecodeEvent turns into the event. The
// keys keep going to the window that has the focus as well.
#pragma once

#include <cstdint>

#include "platform/winmsg.h"

namespace KeyEventService {

// Event bits.
constexpr std::uint8_t KEY_DOWN = 1;
constexpr std::uint8_t KEY_UP = 2;
constexpr std::uint8_t KEY_REPEAT = 4;
// Modifier bits.
constexpr std::uint8_t MOD_ALT = 1;
constexpr std::uint8_t MOD_CTRL = 4;
constexpr std::uint8_t MOD_SHIFT = 0x10;

// Error codes.
constexpr int ERROR_NONE = 0;
constexpr int ERROR_NO_TOOLKIT = 1;
constexpr int ERROR_NOT_STARTED = 2;
constexpr int ERROR_BAD_RECORD = 3;
constexpr int ERROR_ALREADY_REGISTERED = 4;

// Who gets the events: the message, the window, then fields the service keeps as given.
struct Registration {
    std::int32_t message = 0;
    HWND window = nullptr;
    std::int32_t reserved = 0;
    std::uint8_t flags[5] = {0, 0, 255, 0, 0};
};

struct Event {
    HWND focus = nullptr;          // the top-level window that had the keyboard focus
    std::uint8_t events = 0;       // KEY_DOWN, KEY_UP, KEY_REPEAT
    std::uint8_t reserved = 0;
    std::uint8_t modifiers = 0;    // MOD_ALT, MOD_CTRL, MOD_SHIFT
    char character = 0;            // the key's character, 0 for keys without one
    char name[32] = {};            // "LEFT", "DELETE", "NUM DEL", "ENTER", "A", ...
};

int Start();
int Register(const Registration& record);
// Fills event from a message's arguments; -1 (and an empty event) when they name no event.
int DecodeEvent(WPARAM wParam, LPARAM lParam, Event* event, int flags = -1);
// The text of an error code, in a zeroed buffer of size bytes.
int ErrorText(int code, char* buffer, int size);
// Stops watching and forgets the registration; nothing is delivered after it.
int Stop();
bool IsRunning();

}  // namespace KeyEventService

// The title of the window behind an HWND (at most size - 1 bytes, UTF-8); its length.
int GetWindowText(HWND hwnd, char* buffer, int size);
