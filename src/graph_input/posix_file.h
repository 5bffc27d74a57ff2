#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace loopfinder {

// An open file descriptor, closed when it goes out of scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    ~FileDescriptor();
    int get() const { return fd_; }

  private:
    int fd_;
};

// The file at `file_path` opened for reading, with its size when the system knows it (zero for
// pipes and devices); none for a path that names no readable file, or a directory.
std::optional<FileDescriptor> openForReading(const std::string& file_path, std::size_t& size);

// The same, and when there is no file to read, the errno that says why in `error` (EISDIR for a
// directory).
std::optional<FileDescriptor> openForReading(const std::string& file_path, std::size_t& size,
                                             int& error);

// What read(2) gives, with interrupted calls retried.
ssize_t readRetrying(int fd, char* into, std::size_t room);

// How many line feeds the first `size` bytes of the file open at `fd` hold, read again from its
// start with pread(2), which leaves the file offset alone; none when they cannot all be read
// (a pipe, or a file that has shrunk).
std::optional<std::size_t> countLineFeeds(int fd, std::size_t size);

}  // namespace loopfinder
