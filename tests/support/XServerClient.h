// Driving a program of another process through the X server, as a user at its screen does:
// its windows found by the process that made them, keys and clicks sent through XTest, and
// the close request a window manager sends. For the tests that start a real program.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TimeFactor.h"

namespace xserver {

// The request a window manager sends to a window when its close button is pressed.
inline bool SendCloseRequest(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return sent != 0;
}

// Waits until pred() holds or the time is up (a quiet machine's limit, scaled); returns pred().
inline bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + test_time::Scaled(limit);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end)
            return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class Client {
public:
    Client() : m_display(XOpenDisplay(nullptr)) {}
    ~Client()
    {
        if (m_display != nullptr)
            XCloseDisplay(m_display);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Connected() const { return m_display != nullptr; }
    Display* display() const { return m_display; }

    // The windows of the process that are on the screen, top-level ones first (under a window
    // manager they lie inside its frames).
    std::vector<Window> Shown(pid_t pid) const
    {
        std::vector<Window> found;
        Collect(DefaultRootWindow(m_display), pid, 0, found);
        return found;
    }

    std::string Name(Window window) const
    {
        XTextProperty prop{};
        std::string name;
        if (XGetWMName(m_display, window, &prop) != 0 && prop.value != nullptr) {
            name.assign(reinterpret_cast<const char*>(prop.value), prop.nitems);
            XFree(prop.value);
        }
        return name;
    }

    // The first shown window of the process with this name, or 0.
    Window Find(pid_t pid, const std::string& name) const
    {
        for (Window w : Shown(pid))
            if (Name(w) == name)
                return w;
        return 0;
    }
    // Every shown window of the process but this one.
    std::vector<Window> Others(pid_t pid, Window main) const
    {
        std::vector<Window> others;
        for (Window w : Shown(pid))
            if (w != main)
                others.push_back(w);
        return others;
    }

    // Whether the window bypasses the window manager: the toolkit's menus and tooltips.
    bool Popup(Window window) const
    {
        XWindowAttributes attr{};
        return XGetWindowAttributes(m_display, window, &attr) != 0 && attr.override_redirect;
    }

    // A menu of the toolkit's: a window that bypasses the window manager and is no tooltip (a
    // tooltip shows where the pointer rests, and is no sign that a menu opened).
    bool MenuWindow(Window window) const
    {
        if (!Popup(window))
            return false;
        const Atom typeAtom = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
        const Atom tooltip = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool isTooltip = false;
        if (XGetWindowProperty(m_display, window, typeAtom, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr) {
            isTooltip = count == 1 && reinterpret_cast<Atom*>(data)[0] == tooltip;
            XFree(data);
        }
        return !isTooltip;
    }

    // Brings the window to the front with the keyboard's focus, as the window manager does
    // when it is clicked (asked through the manager where one runs); false when it never came.
    bool Activate(Window window)
    {
        // The manager's keys (Alt+F4) act on the window it holds active, which is not always
        // the one with the focus: both must be this one. A window of the program's shown after
        // the request (a floating panel, which takes the focus as it comes) is answered by
        // asking again.
        const auto taken = [&] { return HasFocus(window) && (!ManagerRuns() || ActiveWindow() == window); };
        const auto until = std::chrono::steady_clock::now() + test_time::Scaled(std::chrono::milliseconds(5000));
        do {
            XRaiseWindow(m_display, window);
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2;  // asked by the user's tool, not by the program
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(m_display, DefaultRootWindow(m_display), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &event);
            XFlush(m_display);
            if (WaitUntil(taken, std::chrono::milliseconds(1000)))
                return true;
        } while (std::chrono::steady_clock::now() < until);
        if (ManagerRuns())
            return false;
        // Without a window manager nobody answers that request: the focus is set directly.
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
        XFlush(m_display);
        return WaitUntil([&] { return HasFocus(window); }, std::chrono::milliseconds(5000));
    }

    bool HasFocus(Window window) const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        // The toolkit may keep the focus on a window of its own inside the top level.
        for (Window w = focus; w != 0 && w != PointerRoot;) {
            if (w == window)
                return true;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(m_display, w, &root, &parent, &children, &count) == 0)
                return false;
            if (children != nullptr)
                XFree(children);
            if (parent == root)
                return false;
            w = parent;
        }
        return false;
    }

    // A key pressed and let go, with these modifier keys held (XK_Alt_L, XK_Control_L, ...).
    void Key(KeySym key, const std::vector<KeySym>& held = {})
    {
        for (KeySym m : held)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, m), True, CurrentTime);
        const KeyCode code = XKeysymToKeycode(m_display, key);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        for (auto m = held.rbegin(); m != held.rend(); ++m)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, *m), False, CurrentTime);
        XFlush(m_display);
    }

    // The pointer moved to a point of the window.
    void MoveTo(Window window, int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(m_display, -1, rootX, rootY, CurrentTime);
        XFlush(m_display);
    }
    // A left click where the pointer is.
    void Click()
    {
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }

    // The close request through the window manager (which sends the window the request its
    // close button sends), or sent by us where none runs.
    bool Close(Window window)
    {
        if (!ManagerRuns())
            return SendCloseRequest(m_display, window);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "_NET_CLOSE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2;
        const Status sent = XSendEvent(m_display, DefaultRootWindow(m_display), False,
                                       SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(m_display);
        return sent != 0;
    }

    // Asks the window's program whether it still answers, as a window manager does: true once
    // it has answered, which it does from its event loop after what it was doing before.
    bool Ping(Window window, std::chrono::milliseconds limit)
    {
        const Window root = DefaultRootWindow(m_display);
        const Atom protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
        const Atom ping = XInternAtom(m_display, "_NET_WM_PING", False);
        XSelectInput(m_display, root, SubstructureNotifyMask);
        const long stamp = ++m_pings;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(ping);
        event.xclient.data.l[1] = stamp;
        event.xclient.data.l[2] = static_cast<long>(window);
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
        bool answered = false;
        WaitUntil(
            [&] {
                while (!answered && XPending(m_display) > 0) {
                    XEvent reply{};
                    XNextEvent(m_display, &reply);
                    answered = reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                               static_cast<Atom>(reply.xclient.data.l[0]) == ping && reply.xclient.data.l[1] == stamp;
                }
                return answered;
            },
            limit);
        XSelectInput(m_display, root, NoEventMask);
        return answered;
    }

    // Whether a program holds the keyboard: keys go to it alone (an open menu's).
    bool KeyboardHeld() const
    {
        const Window root = DefaultRootWindow(m_display);
        const bool free = XGrabKeyboard(m_display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (free)
            XUngrabKeyboard(m_display, CurrentTime);
        XSync(m_display, False);
        return !free;
    }

    // Whether no program holds the keyboard and the pointer (a menu does while it is open, and
    // keys and clicks then go to it alone).
    bool InputFree() const
    {
        if (KeyboardHeld())
            return false;
        const Window root = DefaultRootWindow(m_display);
        const bool pointer = XGrabPointer(m_display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None,
                                          CurrentTime) == GrabSuccess;
        if (pointer)
            XUngrabPointer(m_display, CurrentTime);
        XSync(m_display, False);
        return pointer;
    }

    // The window the window manager holds active, or 0.
    Window ActiveWindow() const
    {
        const Atom active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window window = 0;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), active, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &after, &data) == Success &&
            data != nullptr && count == 1)
            window = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
        if (data != nullptr)
            XFree(data);
        return window;
    }

    // Whether a window manager that follows the common hints runs on the display.
    bool ManagerRuns() const
    {
        const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1, False, XA_WINDOW,
                                              &type, &format, &count, &after, &data) == Success &&
                           data != nullptr && count == 1;
        if (data != nullptr)
            XFree(data);
        return found;
    }

private:
    void Collect(Window window, pid_t pid, int depth, std::vector<Window>& found) const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(m_display, window, &root, &parent, &children, &count) == 0)
            return;
        std::vector<Window> list(children, children + count);
        if (children != nullptr)
            XFree(children);
        for (Window w : list) {
            XWindowAttributes attr{};
            if (XGetWindowAttributes(m_display, w, &attr) == 0 || attr.map_state != IsViewable)
                continue;
            if (PidOf(w) == pid)
                found.push_back(w);
            else if (depth < 2)  // a window manager's frame holds the top level
                Collect(w, pid, depth + 1, found);
        }
    }

    long PidOf(Window window) const
    {
        const Atom atom = XInternAtom(m_display, "_NET_WM_PID", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(m_display, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr && count == 1)
            pid = *reinterpret_cast<long*>(data);
        if (data != nullptr)
            XFree(data);
        return pid;
    }

    Display* m_display;
    long m_pings = 0;
};

}  // namespace xserver
