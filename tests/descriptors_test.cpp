// Start-up puts /dev/null (or a pipe, where there is none) on closed standard descriptors, so that
// nothing the game opens later (the display connection, the settings file) takes the place of
// stdin, stdout or stderr; and it ignores the signals that a failed write raises.

#include "app/standard_descriptors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs fn in a forked child and returns its exit code (-1 when it died of a signal).
template <typename Fn> int inChild(Fn fn) {
    pid_t child = fork();
    if (child == 0) _exit(fn());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string describe(std::initializer_list<int> closed) {
    std::string which = "closed:";
    for (int fd : closed) which.append(" ").append(std::to_string(fd));
    return which;
}

TEST(StandardDescriptors, ClosedOnesOpenOnDevNullAndOpenOnesStay) {
    const std::initializer_list<int> cases[] = {{}, {0}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}};
    for (auto closed : cases)
        EXPECT_EQ(inChild([&] { return closeAndMend(closed); }), 0) << describe(closed);
}

// In a child: hides /dev behind an empty file system in a mount namespace of its own, as some
// sandboxes leave it. 77 when the machine allows no such namespace.
int hideDev() {
    if (unshare(CLONE_NEWNS) != 0) return 77;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (mount("none", "/dev", "tmpfs", 0, nullptr) != 0) return 77;
    return open("/dev/null", O_RDWR) < 0 ? 0 : 91;
}

// Without /dev/null: every closed descriptor gets a placeholder, the open ones stay, the next
// file opened lands above 2, and the placeholders neither block nor end the process.
int closeAndMendWithoutDevNull(std::initializer_list<int> closed) {
    if (int hidden = hideDev()) return hidden;
    varo::IgnoreSignalsOfFailedWrites();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return 90;
    struct stat original {};
    fstat(pipeEnds[1], &original);
    for (int fd = 0; fd <= 2; ++fd) dup2(pipeEnds[1], fd);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    for (int fd : closed) close(fd);

    varo::OpenClosedStandardDescriptors();

    for (int fd = 0; fd <= 2; ++fd) {
        bool wasClosed = false;
        for (int c : closed) wasClosed = wasClosed || c == fd;
        struct stat st {};
        if (fstat(fd, &st) != 0) return 10 + fd;                         // still closed
        if (wasClosed == (st.st_ino == original.st_ino)) return 20 + fd; // wrong file
    }
    int next = open("/", O_RDONLY | O_DIRECTORY);
    if (next <= 2) return 40;
    for (int fd : closed) {
        char c = 0;
        if (fd == 0 && read(0, &c, 1) != 0) return 50; // the end of input, at once
        if (fd != 0 && (write(fd, "x", 1) != -1 || errno != EPIPE)) return 50 + fd;
    }
    return 0;
}

TEST(StandardDescriptors, APipeStandsInWhereThereIsNoDevNull) {
    const std::initializer_list<int> cases[] = {{0}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}};
    for (auto closed : cases) {
        int result = inChild([&] { return closeAndMendWithoutDevNull(closed); });
        if (result == 77) GTEST_SKIP() << "no private mount namespace here (needs root)";
        EXPECT_EQ(result, 0) << describe(closed);
    }
}

// With the signals ignored, a write to a pipe nobody reads and a write past the file-size limit
// fail as errors, and the process goes on to report them.
TEST(StandardDescriptors, AFailedWriteIsAnErrorNotTheEnd) {
    const std::string dir = std::filesystem::temp_directory_path() / "varo-fsize-XXXXXX";
    std::string pattern = dir;
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string file = pattern + "/big";
    EXPECT_EQ(inChild([&] {
                  varo::IgnoreSignalsOfFailedWrites();
                  int ends[2];
                  if (pipe(ends) != 0) return 90;
                  close(ends[0]);
                  if (write(ends[1], "x", 1) != -1 || errno != EPIPE) return 1;
                  const rlimit limit{4, 4};
                  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 91;
                  int fd = open(file.c_str(), O_WRONLY | O_CREAT, 0600);
                  if (fd < 0) return 92;
                  if (write(fd, "12345678", 8) != 4) return 2;             // up to the limit
                  if (write(fd, "9", 1) != -1 || errno != EFBIG) return 3; // then the error
                  return 0;
              }),
              0);
    std::filesystem::remove_all(pattern);
}

} // namespace
