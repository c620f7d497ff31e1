// How long the calling thread has waited, runnable, for a processor (nanoseconds; the kernel's
// schedstat), so that a stall of the window's thread can be told from a machine busy with other
// work; 0 where the kernel does not say.
#pragma once

#include <fstream>

inline long long WaitedForProcessorNs()
{
    std::ifstream in("/proc/thread-self/schedstat");
    long long running = 0, waiting = 0;
    return in >> running >> waiting ? waiting : 0;
}
