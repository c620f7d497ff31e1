// A one-shot timer for an exact instant of the steady clock. The toolkit's timers count whole
// milliseconds from the moment they start and wake the loop up to another millisecond late,
// which is as long as the gaps the network links must keep; this one is armed for the instant
// itself. Both fire on the user-interface thread from its main loop, like any other event.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

class CPreciseTimer {
public:
    using Clock = std::chrono::steady_clock;

    // notify is called once for each start that is not stopped or replaced in time. It may
    // start the timer again, or stop it, and it may destroy it.
    explicit CPreciseTimer(std::function<void()> notify);
    ~CPreciseTimer();
    CPreciseTimer(const CPreciseTimer&) = delete;
    CPreciseTimer& operator=(const CPreciseTimer&) = delete;

    // Fires at that instant, or on the loop's next turn when it is already past; a second
    // start replaces the first.
    void StartAt(Clock::time_point when);
    void Stop();
    bool IsRunning() const;
    // True when this timer is armed for the instant itself, false when it rounds to milliseconds.
    bool IsPrecise() const;

    class Backend;

private:
    std::unique_ptr<Backend> m_backend;
};

// The seam: the kind of timer that timers made from now on use. Precise is the default where
// the system has it; Toolkit takes the toolkit's millisecond timer, as a platform without a
// precise one would.
enum class TimerKind { Precise, Toolkit };
void SetTimerKind(TimerKind kind);
TimerKind GetTimerKind();
