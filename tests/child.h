#pragma once

// Runs part of a test in a forked child process, for what must never reach the test process
// itself: a dropped identity, a resource limit, an exit.

#include <functional>
#include <optional>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varo::test {

// Runs fn in a forked child and returns what it returned; nothing when the child could not set
// itself up, fn threw, or the child died.
inline std::optional<std::string> InChild(
    const std::function<std::string()>& fn,
    const std::function<bool()>& setup = [] { return true; }) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (!setup()) _exit(77);
        std::string out;
        try {
            out = fn();
        } catch (...) {
            _exit(2);
        }
        if (write(fds[1], out.data(), out.size()) != static_cast<ssize_t>(out.size())) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

// Becomes the unprivileged user 65534, since root ignores permission bits.
inline bool BecomeNobody() {
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

} // namespace varo::test
