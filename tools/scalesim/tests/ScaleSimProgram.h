// The scalesim program as a process, for the tests that start it: its standard input, output
// and error through pipes.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "TimeFactor.h"

class ScaleSimProgram {
public:
    ScaleSimProgram(const std::string& program, const std::vector<std::string>& args)
    {
        int in[2], out[2], err[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0)
            return;
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }
    ~ScaleSimProgram()
    {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(in_);
        ::close(out_);
        ::close(err_);
    }
    ScaleSimProgram(const ScaleSimProgram&) = delete;
    ScaleSimProgram& operator=(const ScaleSimProgram&) = delete;

    bool Started() const { return pid_ > 0; }
    // Writes to its standard input; false when it cannot take it all.
    bool Input(const std::string& text) { return ::write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size()); }
    // The next line of its standard output; "" when it ends without one or nothing comes in time.
    std::string ReadLine(std::chrono::milliseconds limit = std::chrono::seconds(30)) { return ReadUntilLine(out_, limit); }
    // Everything it writes to a stream until it closes it (it has ended).
    std::string ReadAll(bool error) { return ReadToEnd(error ? err_ : out_); }
    // Its exit code once it has ended by itself or after sig (0: no signal); -1 when killed.
    int Wait(int sig = 0)
    {
        if (sig != 0)
            ::kill(pid_, sig);
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_)
            return -1;
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    static std::string ReadUntilLine(int fd, std::chrono::milliseconds limit)
    {
        std::string text;
        const auto end = std::chrono::steady_clock::now() + test_time::Scaled(limit);
        char c = 0;
        while (text.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0 || ::read(fd, &c, 1) != 1)
                return "";
            text += c;
        }
        return text.substr(0, text.size() - 1);
    }
    static std::string ReadToEnd(int fd)
    {
        std::string text;
        char buf[256];
        ssize_t n = 0;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            text.append(buf, static_cast<std::size_t>(n));
        return text;
    }
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    bool reaped_ = false;
};
