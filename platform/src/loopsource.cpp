#include "loopsource.h"

#include <glib-unix.h>

GSourceFuncs CLoopSource::s_funcs = {&CLoopSource::Prepare, &CLoopSource::Check, &CLoopSource::Dispatch,
                                     nullptr, nullptr, nullptr};

CLoopSource::CLoopSource(Client* client) : m_client(client)
{
    m_source = reinterpret_cast<Source*>(g_source_new(&s_funcs, sizeof(Source)));
    m_source->owner = this;
    g_source_attach(&m_source->base, nullptr);
}

CLoopSource::~CLoopSource()
{
    m_source->owner = nullptr;
    // Also from inside its own dispatch: GLib keeps the source until that returns.
    g_source_destroy(&m_source->base);
    g_source_unref(&m_source->base);
}

void CLoopSource::Watch(int fd, unsigned events)
{
    if (fd != m_fd) {
        if (m_tag != nullptr)
            g_source_remove_unix_fd(&m_source->base, m_tag);
        m_tag = nullptr;
        m_fd = fd;
        m_events = events;
        if (fd >= 0)
            m_tag = g_source_add_unix_fd(&m_source->base, fd, static_cast<GIOCondition>(events));
    } else if (events != m_events && m_tag != nullptr) {
        m_events = events;
        g_source_modify_unix_fd(&m_source->base, m_tag, static_cast<GIOCondition>(events));
    }
}

gboolean CLoopSource::Prepare(GSource* source, gint* timeout)
{
    const CLoopSource* self = reinterpret_cast<Source*>(source)->owner;
    *timeout = -1;
    return self != nullptr && self->m_due;
}

gboolean CLoopSource::Check(GSource* source)
{
    // The descriptor's readiness GLib sees for itself.
    const CLoopSource* self = reinterpret_cast<Source*>(source)->owner;
    return self != nullptr && self->m_due;
}

gboolean CLoopSource::Dispatch(GSource* source, GSourceFunc, gpointer)
{
    CLoopSource* self = reinterpret_cast<Source*>(source)->owner;
    if (self == nullptr)
        return G_SOURCE_CONTINUE;
    const unsigned events = self->m_tag != nullptr ? g_source_query_unix_fd(source, self->m_tag) : 0;
    self->m_due = false;
    self->m_client->OnLoopSource(events);  // may destroy self
    return G_SOURCE_CONTINUE;
}
