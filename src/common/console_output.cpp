#include "common/console_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>

#include "common/fatal_stop.h"

// Buffering policy.
//
// Standard output behaves as a line-buffered stream: a line is out once its line feed is
// printed, and a write error stops the run at the print that met it. Taken literally that
// is one write(2) per line, which would make the trace (hundreds of megabytes of short lines)
// cost more in system calls than in work. So:
//
//  - On a terminal somebody may be watching, so every line feed flushes.
//  - Anywhere else nobody can tell when a line arrived, only what arrived and whether the
//    run failed. Output is held in a large buffer and written when the buffer is full, before
//    anything goes to standard error (the fatal stop flushes first), before graph.png is
//    opened, and at the end of the run. A failed write still ends the run with the same
//    diagnostic and status, before any later step, and therefore before graph.png exists,
//    so the observable result is the same as with per-line writes.

namespace loopfinder {

namespace detail {
namespace {
// Stands in until the first print decides the policy, so the quick path never copies even
// zero bytes to a null pointer.
char no_buffer_yet[1];
}  // namespace
StdoutState stdout_state{no_buffer_yet, 0, 0, false};
}  // namespace detail

namespace {

constexpr std::size_t kTerminalCapacity = 4096;
constexpr std::size_t kFileCapacity = 1 << 20;

// Set after a failed write, so that a write which cannot succeed is reported once.
bool stdout_broken = false;

std::string describeOsError(int error) {
    return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

// Writes all of [data, data + size) to standard output; returns 0 or the errno of the failure,
// or -1 for a write that made no progress yet reported no error.
int writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written == 0) {
            return -1;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // An inherited non-blocking descriptor: wait for room rather than fail.
            pollfd ready{STDOUT_FILENO, POLLOUT, 0};
            if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) {
                continue;
            }
        }
        return errno;
    }
    return 0;
}

PrintFailure failureOf(int error, std::source_location where) {
    const std::string description =
        error == -1 ? std::string("failed to write whole buffer") : describeOsError(error);
    return {"failed printing to stdout: " + description, where};
}

// Writes the first `size` held bytes and keeps the rest.
std::optional<PrintFailure> writeHeld(std::size_t size) {
    detail::StdoutState& out = detail::stdout_state;
    if (size == 0) {
        return std::nullopt;
    }
    const int error = stdout_broken ? 0 : writeAll(out.data, size);
    std::memmove(out.data, out.data + size, out.used - size);
    out.used -= size;
    if (error != 0) {
        stdout_broken = true;
        out.used = 0;
        return failureOf(error, std::source_location::current());
    }
    return std::nullopt;
}

[[noreturn]] void stopOnFailure(const PrintFailure& failure) {
    fatalStop(failure.message, failure.where);
}

void choosePolicy() {
    detail::StdoutState& out = detail::stdout_state;
    out.flush_each_line = ::isatty(STDOUT_FILENO) == 1;
    out.capacity = out.flush_each_line ? kTerminalCapacity : kFileCapacity;
    // Lives until the process ends: the fatal stop may flush from anywhere.
    out.data = new char[out.capacity];
    out.used = 0;
}

}  // namespace

void startConsole() {
    std::signal(SIGPIPE, SIG_IGN);
}

void detail::printStdoutSlow(std::string_view text) {
    StdoutState& out = stdout_state;
    if (out.capacity == 0) {
        choosePolicy();
    }
    while (!text.empty()) {
        if (out.used == out.capacity) {
            if (auto failure = writeHeld(out.used)) {
                stopOnFailure(*failure);
            }
        }
        // A piece larger than the whole buffer goes straight out.
        if (out.used == 0 && text.size() >= out.capacity) {
            const int error = writeAll(text.data(), text.size());
            if (error != 0) {
                stdout_broken = true;
                stopOnFailure(failureOf(error, std::source_location::current()));
            }
            break;
        }
        const std::size_t room = std::min(out.capacity - out.used, text.size());
        std::memcpy(out.data + out.used, text.data(), room);
        out.used += room;
        text.remove_prefix(room);
    }
    if (out.flush_each_line) {
        const void* last = memrchr(out.data, '\n', out.used);
        if (last != nullptr) {
            const auto through =
                static_cast<std::size_t>(static_cast<const char*>(last) - out.data) + 1;
            if (auto failure = writeHeld(through)) {
                stopOnFailure(*failure);
            }
        }
    }
}

void flushStdout() {
    if (auto failure = tryFlushStdout()) {
        stopOnFailure(*failure);
    }
}

std::optional<PrintFailure> tryFlushStdout() {
    return writeHeld(detail::stdout_state.used);
}

}  // namespace loopfinder
