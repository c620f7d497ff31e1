// A source of the toolkit's main loop (GLib's default context) for the timer and the socket
// of this layer: it calls its client from the loop, on the user-interface thread, when its
// descriptor is ready or when it was made due. Nothing is queued on the way, and making it
// due costs no system call.
//
// All of them share one GLib source that waits on one epoll set: a turn of the loop then
// costs the same with a hundred links as with one, where a GLib source of each would have
// the loop look at every link on every turn.
#pragma once

#include <glib.h>  // G_IO_IN and the other event bits

class CLoopSource {
public:
    class Client {
    public:
        // events: what the descriptor is ready for (G_IO_IN, G_IO_OUT, G_IO_HUP, G_IO_ERR), with
        // DUE when the source was made due; readiness seen at the start of a turn may be gone
        // by the time the source's call comes. The client may destroy the source from inside.
        virtual void OnLoopSource(unsigned events) = 0;

    protected:
        ~Client() = default;
    };

    static constexpr unsigned DUE = 0x10000;

    explicit CLoopSource(Client* client);
    ~CLoopSource();
    CLoopSource(const CLoopSource&) = delete;
    CLoopSource& operator=(const CLoopSource&) = delete;

    // The descriptor watched and for what; an fd of -1 watches nothing. The loop is told only
    // when this changes.
    void Watch(int fd, unsigned events);
    // Called on the loop's next turn.
    void SetDue();
    void ClearDue() { m_due = false; }

private:
    friend class CLoopHub;

    Client* m_client;
    int m_fd = -1;
    unsigned m_events = 0;
    bool m_due = false;
    bool m_listedDue = false;  // in the hub's list of due sources
    bool m_busy = false;       // its client is being called
    bool m_parked = false;     // taken out of the set while busy, so a nested loop does not spin on it
};
