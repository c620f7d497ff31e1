#include "platform/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

bool Exists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// The entry of dir whose name equals name without regard to case (first in byte order).
std::string FindNoCase(const std::string& dir, const std::string& name)
{
    DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str());
    if (d == nullptr)
        return std::string();
    std::vector<std::string> hits;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0)
            hits.emplace_back(e->d_name);
    }
    ::closedir(d);
    if (hits.empty())
        return std::string();
    std::sort(hits.begin(), hits.end());
    return hits.front();
}

}  // namespace

std::string ResolvePath(const std::string& path)
{
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');

    std::vector<std::string> parts;
    std::string cur;
    for (char c : p) {
        if (c == '/') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);

    const bool absolute = !p.empty() && p[0] == '/';
    std::string out = absolute ? "" : ".";
    bool matching = true;  // once a component is missing, the rest is taken as given
    for (const std::string& part : parts) {
        std::string next = out + "/" + part;
        if (matching && part != "." && part != ".." && !Exists(next)) {
            std::string found = FindNoCase(out, part);
            if (!found.empty())
                next = out + "/" + found;
            else
                matching = false;
        }
        out = next;
    }
    if (!absolute)
        out.erase(0, std::min<size_t>(out.size(), 2));
    if (out.empty())
        out.push_back(absolute ? '/' : '.');
    return out;
}

std::string ExecutableDirectory()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    std::string p(buf, static_cast<size_t>(n));
    size_t cut = p.find_last_of("\\/");
    return cut == std::string::npos ? std::string(".") : p.substr(0, cut);
}

std::string PathFileName(const std::string& path)
{
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}
