/*
 * Opens files for reading and reads them through POSIX calls. An opened descriptor belongs at once
 * to a FileDescriptor, so each early return closes it and a successful one moves it to the caller.
 * The read helpers only borrow a plain descriptor and leave it open.
 */
#include "graph_input/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace loopfinder {

FileDescriptor::~FileDescriptor() {
    // A failed open and a moved-from object both hold -1 and own nothing to close.
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::optional<FileDescriptor> openForReading(const std::string& file_path, std::size_t& size) {
    int error = 0;
    return openForReading(file_path, size, error);
}

std::optional<FileDescriptor> openForReading(const std::string& file_path, std::size_t& size,
                                             int& error) {
    if (file_path.find('\0') != std::string::npos) {
        error = ENOENT;  // no file has such a name; c_str() would name another one
        return std::nullopt;
    }
    std::optional<FileDescriptor> file(std::in_place,
                                       ::open(file_path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    // errno is copied before the return destroys `file`, whose close could overwrite it.
    if (file->get() < 0 || ::fstat(file->get(), &info) != 0) {
        error = errno;
        return std::nullopt;
    }
    // Opening a directory read-only can succeed, so it must be told apart here.
    if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
        return std::nullopt;
    }
    size = S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    return file;
}

ssize_t readRetrying(int fd, char* into, std::size_t room) {
    for (;;) {
        const ssize_t got = ::read(fd, into, room);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

std::optional<std::size_t> countLineFeeds(int fd, std::size_t size) {
    std::vector<char> buffer(std::min<std::size_t>(size, 256 * 1024));
    std::size_t feeds = 0;
    for (std::size_t done = 0; done < size;) {
        // The cap keeps bytes appended past `size` out of the count.
        const ssize_t got = ::pread(fd, buffer.data(), std::min(buffer.size(), size - done),
                                    static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ended before `size`.
        if (got <= 0) {
            return std::nullopt;
        }
        feeds += static_cast<std::size_t>(std::count(buffer.data(), buffer.data() + got, '\n'));
        done += static_cast<std::size_t>(got);
    }
    return feeds;
}

}  // namespace loopfinder
