#include "SyncSpy.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

namespace {
std::function<void(const std::string&)> g_spy;
}

void SetSyncSpy(std::function<void(const std::string& path)> spy) { g_spy = std::move(spy); }

// Takes the place of the C library's fsync for this executable and the libraries it loads.
extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (g_spy) {
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        g_spy(n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string());
    }
    return real(fd);
}
