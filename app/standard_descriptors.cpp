#include "app/standard_descriptors.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace varo {

void OpenClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int got = open("/dev/null", O_RDWR);
        if (got < 0 || got == fd) continue; // the lowest free descriptor is normally this one
        dup2(got, fd);
        close(got);
    }
}

} // namespace varo
