#include "graph_input/posix_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace loopfinder {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::optional<FileDescriptor> openForReading(const std::string& file_path, std::size_t& size) {
    if (file_path.find('\0') != std::string::npos) {
        return std::nullopt;  // no file has such a name; c_str() would name another one
    }
    std::optional<FileDescriptor> file(std::in_place,
                                       ::open(file_path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file->get() < 0 || ::fstat(file->get(), &info) != 0 || S_ISDIR(info.st_mode)) {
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

void adviseHugePages(char* buffer, std::size_t size) {
    constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
    const auto begin =
        (reinterpret_cast<std::uintptr_t>(buffer) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(buffer) + size) & ~(kHugePage - 1);
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

}  // namespace loopfinder
