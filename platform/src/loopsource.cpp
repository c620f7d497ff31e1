#include "loopsource.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

#include <glib-unix.h>

// The epoll set's bits are poll's, which are GLib's.
static_assert(unsigned(EPOLLIN) == unsigned(G_IO_IN) && unsigned(EPOLLOUT) == unsigned(G_IO_OUT) &&
              unsigned(EPOLLERR) == unsigned(G_IO_ERR) && unsigned(EPOLLHUP) == unsigned(G_IO_HUP));

class CLoopHub {
public:
    static CLoopHub& Get()
    {
        // Lives as long as the process: sources come and go with plug-ins.
        static CLoopHub* hub = new CLoopHub;
        return *hub;
    }

    void Watch(CLoopSource* s, int fd, unsigned events)
    {
        if (fd == s->m_fd && events == s->m_events)
            return;
        const int old = s->m_fd;
        s->m_fd = fd;
        s->m_events = events;
        if (s->m_parked)
            return;  // set again once its client returns
        if (old >= 0 && old != fd)
            ::epoll_ctl(m_ep, EPOLL_CTL_DEL, old, nullptr);
        if (fd >= 0)
            Add(s, old == fd ? EPOLL_CTL_MOD : EPOLL_CTL_ADD);
    }

    void SetDue(CLoopSource* s)
    {
        s->m_due = true;
        if (!s->m_listedDue) {
            s->m_listedDue = true;
            m_due.push_back(s);
        }
    }

    void Forget(CLoopSource* s)
    {
        if (s->m_fd >= 0 && !s->m_parked)
            ::epoll_ctl(m_ep, EPOLL_CTL_DEL, s->m_fd, nullptr);
        for (CLoopSource*& d : m_due)
            if (d == s)
                d = nullptr;
        // A turn on the stack must not call it any more.
        for (std::vector<Entry>* batch : m_batches)
            for (Entry& e : *batch)
                if (e.source == s)
                    e.source = nullptr;
    }

private:
    struct Entry {
        CLoopSource* source;
        unsigned events;
        int fd;  // what the events were seen on
    };
    struct Source {
        GSource base;
        CLoopHub* hub;
    };

    CLoopHub()
    {
        m_ep = ::epoll_create1(EPOLL_CLOEXEC);
        m_source = reinterpret_cast<Source*>(g_source_new(&s_funcs, sizeof(Source)));
        m_source->hub = this;
        // A client may run a nested loop (a message box): the other sources go on meanwhile.
        g_source_set_can_recurse(&m_source->base, TRUE);
        if (m_ep >= 0)
            g_source_add_unix_fd(&m_source->base, m_ep, G_IO_IN);
        g_source_attach(&m_source->base, nullptr);
    }

    void Add(CLoopSource* s, int op)
    {
        epoll_event ev{};
        ev.events = s->m_events;
        ev.data.ptr = s;
        if (::epoll_ctl(m_ep, op, s->m_fd, &ev) == 0)
            return;
        // The descriptor was closed and its number given out again, or is already there.
        if (errno == ENOENT)
            ::epoll_ctl(m_ep, EPOLL_CTL_ADD, s->m_fd, &ev);
        else if (errno == EEXIST)
            ::epoll_ctl(m_ep, EPOLL_CTL_MOD, s->m_fd, &ev);
    }

    static gboolean Prepare(GSource* source, gint* timeout)
    {
        *timeout = -1;
        return !reinterpret_cast<Source*>(source)->hub->m_due.empty();
    }
    static gboolean Check(GSource* source)
    {
        // The epoll set's readiness GLib sees for itself.
        return !reinterpret_cast<Source*>(source)->hub->m_due.empty();
    }
    static gboolean Dispatch(GSource* source, GSourceFunc, gpointer)
    {
        reinterpret_cast<Source*>(source)->hub->Turn();
        return G_SOURCE_CONTINUE;
    }

    void Turn()
    {
        if (m_pool.size() <= m_batches.size())
            m_pool.emplace_back();
        std::vector<Entry>& batch = m_pool[m_batches.size()];
        batch.clear();
        epoll_event ready[128];
        const int n = m_ep >= 0 ? ::epoll_wait(m_ep, ready, 128, 0) : 0;
        for (int i = 0; i < n; ++i) {
            auto* s = static_cast<CLoopSource*>(ready[i].data.ptr);
            if (s->m_busy) {
                // Its client is on the stack below a nested loop: out of the set until it
                // returns, so that the loop does not spin on what the client will read.
                if (s->m_fd >= 0)
                    ::epoll_ctl(m_ep, EPOLL_CTL_DEL, s->m_fd, nullptr);
                s->m_parked = true;
                continue;
            }
            batch.push_back({s, ready[i].events, s->m_fd});
        }
        const std::size_t withEvents = batch.size();
        for (CLoopSource* s : m_due) {
            if (s == nullptr)
                continue;
            s->m_listedDue = false;
            if (!s->m_due || s->m_busy)
                continue;  // one busy is listed again once its client returns
            bool listed = false;
            for (std::size_t k = 0; k < withEvents && !listed; ++k)
                listed = batch[k].source == s;
            if (!listed)
                batch.push_back({s, 0, -1});
        }
        m_due.clear();

        m_batches.push_back(&batch);
        for (std::size_t k = 0; k < batch.size(); ++k) {
            CLoopSource* s = batch[k].source;
            if (s == nullptr || s->m_busy)
                continue;
            // What the source no longer watches is not reported to it, nor what an earlier
            // descriptor of it was ready for.
            const unsigned events = s->m_fd >= 0 && s->m_fd == batch[k].fd && !s->m_parked
                                        ? batch[k].events & (s->m_events | G_IO_HUP | G_IO_ERR)
                                        : 0;
            if (events == 0 && !s->m_due)
                continue;
            const unsigned due = s->m_due ? CLoopSource::DUE : 0;
            s->m_due = false;
            s->m_busy = true;
            s->m_client->OnLoopSource(events | due);  // may destroy s
            if (batch[k].source != nullptr)
                Idle(s);
        }
        m_batches.pop_back();
    }

    // Its client has returned.
    void Idle(CLoopSource* s)
    {
        s->m_busy = false;
        if (s->m_parked) {
            s->m_parked = false;
            if (s->m_fd >= 0)
                Add(s, EPOLL_CTL_ADD);
        }
        if (s->m_due)
            SetDue(s);
    }

    static GSourceFuncs s_funcs;
    int m_ep = -1;
    Source* m_source = nullptr;
    std::vector<CLoopSource*> m_due;  // entries of sources gone are null
    // The turns on the stack (nested loops), each with its batch.
    std::vector<std::vector<Entry>*> m_batches;
    std::deque<std::vector<Entry>> m_pool;
};

GSourceFuncs CLoopHub::s_funcs = {&CLoopHub::Prepare, &CLoopHub::Check, &CLoopHub::Dispatch, nullptr, nullptr, nullptr};

CLoopSource::CLoopSource(Client* client) : m_client(client) { CLoopHub::Get(); }

CLoopSource::~CLoopSource() { CLoopHub::Get().Forget(this); }

void CLoopSource::Watch(int fd, unsigned events) { CLoopHub::Get().Watch(this, fd, events); }

void CLoopSource::SetDue() { CLoopHub::Get().SetDue(this); }
