#include "platform/timer.h"

#include "loopsource.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

#include <wx/app.h>
#include <wx/timer.h>

namespace {
TimerKind g_kind = TimerKind::Precise;
}  // namespace

void SetTimerKind(TimerKind kind) { g_kind = kind; }
TimerKind GetTimerKind() { return g_kind; }

class CPreciseTimer::Backend {
public:
    explicit Backend(std::function<void()> notify) : m_notify(std::move(notify)) {}
    virtual ~Backend() = default;
    virtual void StartAt(Clock::time_point when) = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
    virtual bool IsPrecise() const = 0;

protected:
    void Fire() const
    {
        // A copy: the call may destroy this backend and the function with it.
        const std::function<void()> notify = m_notify;
        if (notify)
            notify();
    }

private:
    std::function<void()> m_notify;
};

namespace {

// A timerfd armed for a later instant, watched by the toolkit's main loop; an instant already
// past makes the source due, which costs no system timer at all.
class TimerFdBackend : public CPreciseTimer::Backend, private CLoopSource::Client {
public:
    explicit TimerFdBackend(std::function<void()> notify) : Backend(std::move(notify)), m_source(this)
    {
        m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        m_source.Watch(m_fd, G_IO_IN);
    }
    ~TimerFdBackend() override
    {
        m_source.Watch(-1, 0);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Usable() const { return m_fd >= 0; }

    void StartAt(CPreciseTimer::Clock::time_point when) override
    {
        m_running = true;
        // Relative to now: the steady clock need not count from the same origin as the system's.
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(when - CPreciseTimer::Clock::now());
        if (wait.count() <= 0) {
            DisarmFd();
            m_source.SetDue();
            return;
        }
        m_source.ClearDue();
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(wait.count() / 1000000000);
        spec.it_value.tv_nsec = static_cast<long>(wait.count() % 1000000000);
        // Setting it again replaces the earlier instant and any expiry not yet read.
        m_fdArmed = ::timerfd_settime(m_fd, 0, &spec, nullptr) == 0;
        if (!m_fdArmed)
            m_source.SetDue();  // late rather than never
    }
    void Stop() override
    {
        DisarmFd();
        m_source.ClearDue();
        m_running = false;
    }
    bool IsRunning() const override { return m_running; }
    bool IsPrecise() const override { return true; }

private:
    // The descriptor is touched only when it was armed: a frame's round costs a few system calls.
    void DisarmFd()
    {
        if (!m_fdArmed)
            return;
        const itimerspec off{};
        ::timerfd_settime(m_fd, 0, &off, nullptr);  // also forgets an expiry not yet read
        m_fdArmed = false;
    }

    void OnLoopSource(unsigned events) override
    {
        // Due counts even when the descriptor also looked ready: an expiry seen at the start of
        // the turn may have been disarmed since, by the very call that made it due.
        bool expired = (events & CLoopSource::DUE) != 0;
        if ((events & G_IO_IN) != 0) {
            std::uint64_t expiries = 0;
            if (::read(m_fd, &expiries, sizeof expiries) > 0) {
                m_fdArmed = false;  // a one-shot that expired is disarmed
                expired = true;
            }
        }
        if (!expired || !m_running)
            return;
        m_running = false;
        Fire();  // may destroy this
    }

    CLoopSource m_source;
    int m_fd = -1;
    bool m_running = false;
    bool m_fdArmed = false;
};

// The toolkit's timer, rounded up to whole milliseconds so that it never fires early.
class ToolkitBackend : public CPreciseTimer::Backend {
public:
    explicit ToolkitBackend(std::function<void()> notify) : Backend(std::move(notify)), m_timer(new Timer(this)) {}
    ~ToolkitBackend() override
    {
        m_timer->Stop();
        m_timer->m_owner = nullptr;
        // The toolkit still looks at the timer after its notification returns.
        if (m_timer->m_notifying && wxTheApp != nullptr)
            wxTheApp->ScheduleForDestruction(m_timer);
        else
            delete m_timer;
    }
    void StartAt(CPreciseTimer::Clock::time_point when) override
    {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - CPreciseTimer::Clock::now()).count();
        m_timer->StartOnce(static_cast<int>(std::clamp<long long>(ms, 1, 1 << 30)));
    }
    void Stop() override { m_timer->Stop(); }
    bool IsRunning() const override { return m_timer->IsRunning(); }
    bool IsPrecise() const override { return false; }

private:
    struct Timer : wxTimer {
        explicit Timer(ToolkitBackend* owner) : m_owner(owner) {}
        void Notify() override
        {
            if (m_owner == nullptr)
                return;
            m_notifying = true;
            ToolkitBackend* owner = m_owner;
            owner->Fire();
            m_notifying = false;
        }
        ToolkitBackend* m_owner;
        bool m_notifying = false;
    };
    Timer* m_timer;
};

}  // namespace

CPreciseTimer::CPreciseTimer(std::function<void()> notify)
{
    if (g_kind == TimerKind::Precise) {
        auto precise = std::make_unique<TimerFdBackend>(notify);
        if (precise->Usable())
            m_backend = std::move(precise);
    }
    if (!m_backend)
        m_backend = std::make_unique<ToolkitBackend>(std::move(notify));
}

CPreciseTimer::~CPreciseTimer() = default;

void CPreciseTimer::StartAt(Clock::time_point when) { m_backend->StartAt(when); }
void CPreciseTimer::Stop() { m_backend->Stop(); }
bool CPreciseTimer::IsRunning() const { return m_backend->IsRunning(); }
bool CPreciseTimer::IsPrecise() const { return m_backend->IsPrecise(); }
