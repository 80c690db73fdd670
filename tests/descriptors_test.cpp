// Start-up puts /dev/null on closed standard descriptors, so that nothing the game opens later
// (the display connection, the settings file) takes the place of stdin, stdout or stderr.

#include "app/standard_descriptors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>

namespace {

bool isDevNull(int fd) {
    struct stat a {
    }, b{};
    return fstat(fd, &a) == 0 && stat("/dev/null", &b) == 0 && S_ISCHR(a.st_mode) &&
           a.st_rdev == b.st_rdev;
}

// Runs in a child: closes the given descriptors, mends them, and reports by exit code which
// check failed (0 when all held).
int closeAndMend(std::initializer_list<int> closed) {
    // A descriptor left open must stay what it was: a pipe is easy to recognise.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return 90;
    for (int fd = 0; fd <= 2; ++fd) dup2(pipeEnds[1], fd);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    for (int fd : closed) close(fd);

    varo::OpenClosedStandardDescriptors();

    for (int fd = 0; fd <= 2; ++fd) {
        bool wasClosed = false;
        for (int c : closed) wasClosed = wasClosed || c == fd;
        struct stat st {};
        if (fstat(fd, &st) != 0) return 10 + fd;                 // still closed
        if (wasClosed != isDevNull(fd)) return 20 + fd;          // wrong file
        if (!wasClosed && !S_ISFIFO(st.st_mode)) return 30 + fd; // an open one was replaced
    }
    int next = open("/dev/null", O_RDONLY);
    return next > 2 ? 0 : 40;
}

TEST(StandardDescriptors, ClosedOnesOpenOnDevNullAndOpenOnesStay) {
    const std::initializer_list<int> cases[] = {{}, {0}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}};
    for (auto closed : cases) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(closeAndMend(closed));
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        std::string which;
        for (int fd : closed) which += std::to_string(fd) + " ";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "closed: " << which;
    }
}

} // namespace
