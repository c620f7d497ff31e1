// A source of the toolkit's main loop (GLib's default context) for the timer and the socket
// of this layer: it calls its client from the loop, on the user-interface thread, when its
// descriptor is ready or when it was made due. Nothing is queued on the way, and making it
// due costs no system call (GLib's own ready time and watch changes wake the loop by a write).
#pragma once

#include <glib.h>

class CLoopSource {
public:
    class Client {
    public:
        // events: what the descriptor is ready for (G_IO_IN, G_IO_OUT, G_IO_HUP, G_IO_ERR), 0
        // when the source was only due. The client may destroy the source from inside.
        virtual void OnLoopSource(unsigned events) = 0;

    protected:
        ~Client() = default;
    };

    explicit CLoopSource(Client* client);
    ~CLoopSource();
    CLoopSource(const CLoopSource&) = delete;
    CLoopSource& operator=(const CLoopSource&) = delete;

    // The descriptor watched and for what; an fd of -1 watches nothing. The loop is told only
    // when this changes.
    void Watch(int fd, unsigned events);
    // Called on the loop's next turn.
    void SetDue() { m_due = true; }
    void ClearDue() { m_due = false; }

private:
    struct Source {
        GSource base;
        CLoopSource* owner;
    };
    static gboolean Prepare(GSource* source, gint* timeout);
    static gboolean Check(GSource* source);
    static gboolean Dispatch(GSource* source, GSourceFunc, gpointer);
    static GSourceFuncs s_funcs;

    Client* m_client;
    Source* m_source = nullptr;
    gpointer m_tag = nullptr;
    int m_fd = -1;
    unsigned m_events = 0;
    bool m_due = false;
};
