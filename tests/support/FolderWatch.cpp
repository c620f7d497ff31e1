// folder_watch <folder>... -- <command>...: runs the command and fails when anything in the
// folders was opened, read or written meanwhile, naming what. Given the folders where a user
// keeps the programs' lists and settings, it shows that tests never see them.
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        std::perror("folder_watch: inotify");
        return 2;
    }
    std::map<int, std::string> folders;
    int at = 1;
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        const int wd = inotify_add_watch(fd, argv[at], IN_OPEN | IN_ACCESS | IN_MODIFY | IN_CREATE | IN_DELETE);
        if (wd < 0) {
            std::fprintf(stderr, "folder_watch: cannot watch %s: %s\n", argv[at], std::strerror(errno));
            return 2;
        }
        folders[wd] = argv[at];
    }
    if (at + 1 >= argc) {
        std::fprintf(stderr, "usage: folder_watch <folder>... -- <command>...\n");
        return 2;
    }
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[at + 1], argv + at + 1);
        _exit(127);
    }
    int status = 0;
    std::set<std::string> seen;
    const auto drain = [&] {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                // The folder itself listed is not a file seen; a file in it is.
                if (e->len > 0)
                    seen.insert(folders[e->wd] + "/" + e->name);
                p += sizeof(inotify_event) + e->len;
            }
        }
    };
    // The events are read as they come, so that the queue never overflows on a long run.
    while (waitpid(child, &status, WNOHANG) == 0) {
        drain();
        usleep(100 * 1000);
    }
    drain();
    const int rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    for (const std::string& f : seen)
        std::fprintf(stderr, "folder_watch: %s was used while the command ran\n", f.c_str());
    if (!seen.empty())
        return 1;
    std::printf("folder_watch: nothing in the folders was used\n");
    return rc;
}
