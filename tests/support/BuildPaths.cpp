#include "BuildPaths.h"

#include <list>
#include <mutex>
#include <string>

namespace build_paths {

// Defined in the generated unit.
extern const char* const kBuildDir;
extern const char* const kSourceDir;

namespace {

const char* Joined(const char* base, const char* relative)
{
    // Each path is kept for the program's life: callers hold the pointer.
    static std::mutex lock;
    static std::list<std::string> kept;
    std::string path = base;
    if (relative != nullptr && *relative != '\0')
        path += std::string("/") + relative;
    const std::lock_guard<std::mutex> hold(lock);
    for (const std::string& k : kept)
        if (k == path)
            return k.c_str();
    return kept.emplace_back(std::move(path)).c_str();
}

}  // namespace

const char* InBuild(const char* relative)
{
    return Joined(kBuildDir, relative);
}

const char* InSource(const char* relative)
{
    return Joined(kSourceDir, relative);
}

}  // namespace build_paths
