#include "platform/keyevents.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <string>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "platformtexts.h"

namespace KeyEventService {

namespace {

// The event being delivered: decoded while its message is handled.
struct Delivery {
    std::uint32_t serial = 0;
    Event event;
    HWND__ focus{nullptr, nullptr, nullptr};
};

const char* KeyName(int code)
{
    switch (code) {
    case WXK_LEFT: case WXK_NUMPAD_LEFT: return "LEFT";
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: return "RIGHT";
    case WXK_UP: case WXK_NUMPAD_UP: return "UP";
    case WXK_DOWN: case WXK_NUMPAD_DOWN: return "DOWN";
    case WXK_DELETE: return "DELETE";
    case WXK_NUMPAD_DELETE: return "NUM DEL";
    case WXK_TAB: case WXK_NUMPAD_TAB: return "TAB";
    case WXK_RETURN: case WXK_NUMPAD_ENTER: return "ENTER";
    case WXK_ESCAPE: return "ESC";
    case WXK_BACK: return "BACKSPACE";
    case WXK_HOME: return "HOME";
    case WXK_END: return "END";
    case WXK_PAGEUP: return "PAGE UP";
    case WXK_PAGEDOWN: return "PAGE DOWN";
    case WXK_INSERT: return "INSERT";
    case WXK_SHIFT: return "SHIFT";
    case WXK_CONTROL: return "CTRL";
    case WXK_ALT: return "ALT";
    default: return nullptr;
    }
}

class Filter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override;
};

struct Service {
    Filter filter;
    bool running = false;
    bool registered = false;
    Registration record;
    std::uint32_t serial = 0;
    Delivery current;
    // Keys that went down and have not come up since, with the time each last went down.
    std::map<std::pair<int, std::uint32_t>, long> held;
};

Service& The()
{
    static Service s;
    return s;
}

int Filter::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    Service& s = The();
    // Keys let go while another program had the keyboard never come up here.
    if (type == wxEVT_ACTIVATE_APP && !static_cast<wxActivateEvent&>(event).GetActive())
        s.held.clear();
    if (type != wxEVT_KEY_DOWN && type != wxEVT_KEY_UP)
        return Event_Skip;
    if (!s.running || !s.registered || s.record.window == nullptr)
        return Event_Skip;
    const wxKeyEvent& key = static_cast<const wxKeyEvent&>(event);

    Delivery d;
    d.serial = ++s.serial;
    // A repeat is a key going down again while it is held: the keyboard sends no key-up
    // between. The toolkit's own flag cannot be trusted for it (it has called fresh presses
    // repeats, and repeats fresh presses), so a key-down after its own key-up is never one.
    const std::pair<int, std::uint32_t> identity(key.GetKeyCode(), key.GetRawKeyFlags());
    // A key-up that went to no window of ours (the window closed on the key-down) leaves the
    // key held: a repeat follows its key-down within moments, a press long after is fresh.
    constexpr long kRepeatWithinMs = 2000;
    if (type == wxEVT_KEY_UP) {
        d.event.events = KEY_UP;
        s.held.erase(identity);
    } else {
        const auto it = s.held.find(identity);
        const bool repeat = it != s.held.end() && std::labs(event.GetTimestamp() - it->second) < kRepeatWithinMs;
        d.event.events = repeat ? KEY_REPEAT : KEY_DOWN;
        s.held[identity] = event.GetTimestamp();
    }
    d.event.modifiers = static_cast<std::uint8_t>((key.AltDown() ? MOD_ALT : 0) | (key.ControlDown() ? MOD_CTRL : 0) |
                                                  (key.ShiftDown() ? MOD_SHIFT : 0));
    const int code = key.GetKeyCode();
    if (const char* name = KeyName(code)) {
        std::snprintf(d.event.name, sizeof d.event.name, "%s", name);
    } else if (code > 32 && code < 127) {
        d.event.character = static_cast<char>(code);
        d.event.name[0] = static_cast<char>(code);
    } else if (code == WXK_SPACE) {
        d.event.character = ' ';
        std::snprintf(d.event.name, sizeof d.event.name, "SPACE");
    } else if (code >= WXK_F1 && code <= WXK_F24) {
        std::snprintf(d.event.name, sizeof d.event.name, "F%d", code - WXK_F1 + 1);
    } else {
        std::snprintf(d.event.name, sizeof d.event.name, "KEY %d", code);
    }
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    wxWindow* top = window != nullptr ? wxGetTopLevelParent(window) : nullptr;
    d.focus = HWND__{nullptr, nullptr, top};

    // Told at once, while the focused window still exists; the key then goes on to it.
    s.current = d;
    s.current.event.focus = &s.current.focus;
    const HWND target = s.record.window;
    const UINT message = static_cast<UINT>(s.record.message);
    SendMessage(target, message, d.serial, 0);
    return Event_Skip;
}

}  // namespace

int Start()
{
    Service& s = The();
    if (s.running)
        return ERROR_NONE;
    if (wxTheApp == nullptr)
        return ERROR_NO_TOOLKIT;
    wxEvtHandler::AddFilter(&s.filter);
    s.running = true;
    return ERROR_NONE;
}

int Register(const Registration& record)
{
    Service& s = The();
    if (!s.running)
        return ERROR_NOT_STARTED;
    if (record.window == nullptr || record.message == 0)
        return ERROR_BAD_RECORD;
    if (s.registered && s.record.window != record.window)
        return ERROR_ALREADY_REGISTERED;
    s.record = record;
    s.registered = true;
    return ERROR_NONE;
}

int DecodeEvent(WPARAM wParam, LPARAM, Event* event, int)
{
    if (event == nullptr)
        return -1;
    const Service& s = The();
    if (!s.running || s.current.serial == 0 || wParam != s.current.serial) {
        *event = Event{};
        return -1;
    }
    *event = s.current.event;
    return 0;
}

int ErrorText(int code, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    PlatformText id = PlatformText::KeysUnknownError;
    switch (code) {
    case ERROR_NONE: id = PlatformText::KeysNoError; break;
    case ERROR_NO_TOOLKIT: id = PlatformText::KeysNoToolkit; break;
    case ERROR_NOT_STARTED: id = PlatformText::KeysNotStarted; break;
    case ERROR_BAD_RECORD: id = PlatformText::KeysBadRecord; break;
    case ERROR_ALREADY_REGISTERED: id = PlatformText::KeysAlreadyRegistered; break;
    default: break;
    }
    const std::string text = PlatformString(id);
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(size) - 1);
    // Cut at a character's end: the text may be Korean.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(buffer, text.data(), length);
    return static_cast<int>(length);
}

int Stop()
{
    Service& s = The();
    if (s.running)
        wxEvtHandler::RemoveFilter(&s.filter);
    s.running = false;
    s.registered = false;
    s.record = Registration{};
    s.current = Delivery{};
    s.held.clear();
    return ERROR_NONE;
}

bool IsRunning() { return The().running; }

}  // namespace KeyEventService

int GetWindowText(HWND hwnd, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    auto* window = hwnd != nullptr ? static_cast<wxWindow*>(hwnd->window) : nullptr;
    if (window == nullptr)
        return 0;
    auto* top = wxDynamicCast(window, wxTopLevelWindow);
    const std::string title = (top != nullptr ? top->GetTitle() : window->GetLabel()).utf8_string();
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", title.c_str());
    return static_cast<int>(std::strlen(buffer));
}
