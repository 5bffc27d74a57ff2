#include "common/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace loopfinder {

namespace {

// The temporary file of the replacement under way, for the stop-signal handler, which can
// neither allocate nor look at a std::string that is changing. The path is complete before
// the flag says so.
char temporary_on_stop[4096];
volatile std::sig_atomic_t temporary_on_stop_set = 0;

void rememberForStop(const std::string& temporary) {
    if (temporary.size() >= sizeof temporary_on_stop) {
        return;
    }
    std::memcpy(temporary_on_stop, temporary.c_str(), temporary.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    temporary_on_stop_set = 1;
}

void forgetForStop() {
    temporary_on_stop_set = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

// ".NAME.XXXXXXXX" beside `path`: hidden, and never a name the program reads.
std::string temporaryNameFor(const std::string& path, unsigned attempt) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto tick = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char tail[40];
    std::snprintf(tail, sizeof tail, ".%d.%llx.%u", static_cast<int>(::getpid()), tick, attempt);
    return folder + "." + name + tail;
}

// Whether the folder itself refuses new files: only then may the file be written in place.
// Any other failure (a full disk, no inode left, a quota, too many open files) would meet the
// file in place too, after it had been truncated.
bool folderRefusesNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

FileReplacement openFileReplacement(const std::string& path, int& error) {
    FileReplacement replacement{path, {}, -1};
    struct stat existing {};
    const bool exists = ::lstat(path.c_str(), &existing) == 0;
    if (!exists || S_ISREG(existing.st_mode)) {
        // A file the user may not write is not replaced behind their back, as a plain open
        // would not replace it either.
        if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
            error = errno;
            return replacement;
        }
        for (unsigned attempt = 0; attempt < 16 && replacement.fd < 0; ++attempt) {
            replacement.temporary = temporaryNameFor(path, attempt);
            rememberForStop(replacement.temporary);
            replacement.fd = ::open(replacement.temporary.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (replacement.fd < 0) {
                error = errno;
                forgetForStop();
                if (error != EEXIST) {
                    break;
                }
            }
        }
        if (replacement.fd >= 0) {
            error = 0;
            return replacement;
        }
        replacement.temporary.clear();
        if (!folderRefusesNewFiles(error)) {
            return replacement;
        }
    }
    replacement.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    error = replacement.fd < 0 ? errno : 0;
    return replacement;
}

int syncFileReplacement(const FileReplacement& replacement) {
    while (::fsync(replacement.fd) != 0) {
        if (errno == EINVAL || errno == EROFS) {
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

int commitFileReplacement(FileReplacement& replacement) {
    const int fd = replacement.fd;
    replacement.fd = -1;
    int error = ::close(fd) == 0 ? 0 : errno;
    if (!replacement.temporary.empty()) {
        if (error == 0 && ::rename(replacement.temporary.c_str(), replacement.path.c_str()) != 0) {
            error = errno;
        }
        if (error != 0) {
            ::unlink(replacement.temporary.c_str());
        }
        forgetForStop();
        replacement.temporary.clear();
    }
    return error;
}

void abandonFileReplacement(FileReplacement& replacement) {
    if (replacement.fd >= 0) {
        ::close(replacement.fd);
        replacement.fd = -1;
    }
    if (!replacement.temporary.empty()) {
        ::unlink(replacement.temporary.c_str());
        forgetForStop();
        replacement.temporary.clear();
    }
}

void removeTemporaryFileOnStop() {
    if (temporary_on_stop_set != 0) {
        ::unlink(temporary_on_stop);
    }
}

}  // namespace loopfinder
