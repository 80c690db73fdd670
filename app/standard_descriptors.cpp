#include "app/standard_descriptors.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace varo {

namespace {

// Reading the pipe's read end finds the end of input; writing its write end fails with EPIPE.
bool openPipeOn(int fd) {
    int ends[2];
    if (pipe(ends) != 0) return false;
    // The new descriptors are the lowest free ones, so either end may already be fd itself.
    const int keep = fd == 0 ? ends[0] : ends[1];
    const int other = fd == 0 ? ends[1] : ends[0];
    if (keep != fd) {
        dup2(keep, fd); // closes `other` first when it is fd
        close(keep);
    }
    if (other != fd) close(other);
    return true;
}

} // namespace

void OpenClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int got = open("/dev/null", O_RDWR);
        if (got < 0) {
            openPipeOn(fd);
            continue;
        }
        if (got == fd) continue; // the lowest free descriptor is normally this one
        dup2(got, fd);
        close(got);
    }
}

void IgnoreSignalsOfFailedWrites() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace varo
