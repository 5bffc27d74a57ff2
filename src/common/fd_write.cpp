/*
 * Advances past whatever each write took until nothing is left, so a size of 0 returns 0 without
 * any system call.
 */
#include "common/fd_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace loopfinder {

int writeAll(int fd, const void* data, std::size_t size) {
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, next, size);
        if (written > 0) {
            next += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written == 0) {
            return kWriteMadeNoProgress;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd, POLLOUT, 0};
            // Waits without a time limit; an error on the descriptor ends the wait too, and the
            // next write reports it.
            if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) {
                continue;
            }
        }
        return errno;
    }
    return 0;
}

}  // namespace loopfinder
