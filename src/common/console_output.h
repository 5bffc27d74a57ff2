#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace loopfinder {

// Everything the program prints on standard output goes through here. See
// console_output.cpp for the buffering policy.

// Ignores the broken-pipe signal, so that a vanished reader shows up as a failed write, and
// makes SIGINT, SIGTERM and SIGHUP write out the complete lines still held before the process
// ends by that signal.
void startConsole();

void printStdout(std::string_view text);

// Writes out whatever is held. A failed write is a fatal stop.
void flushStdout();

// Why a write to standard output failed, and where that was noticed.
struct PrintFailure {
    std::string message;
    std::source_location where;
};

// Writes out whatever is held and reports a failure instead of stopping; what could not
// be written is dropped. For the fatal stop, which must not recurse into itself.
std::optional<PrintFailure> tryFlushStdout();

// For the out-of-memory stop, which can allocate nothing: writes out the complete lines held
// (a line not yet ended is dropped) with the same write loop. 0, or the errno of the failed
// write, or kWriteMadeNoProgress.
int flushCompleteLinesForStop();

// Where a failed write to standard output is reported from.
std::source_location stdoutWritePlace();

namespace detail {
struct StdoutState {
    char* data;
    // Atomic because the stop-signal handler reads it: a byte is counted only once it is
    // in place.
    std::atomic<std::size_t> used;
    std::size_t capacity;  // zero until the first print decides the policy
    bool flush_each_line;
};
extern StdoutState stdout_state;
void printStdoutSlow(std::string_view text);
}  // namespace detail

// The trace prints hundreds of millions of small pieces; the common case must stay a copy.
inline void printStdout(std::string_view text) {
    detail::StdoutState& out = detail::stdout_state;
    const std::size_t used = out.used.load(std::memory_order_relaxed);
    if (!out.flush_each_line && text.size() <= out.capacity - used) {
        std::memcpy(out.data + used, text.data(), text.size());
        out.used.store(used + text.size(), std::memory_order_release);
        return;
    }
    detail::printStdoutSlow(text);
}

}  // namespace loopfinder
