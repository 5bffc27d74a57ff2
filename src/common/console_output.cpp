#include "common/console_output.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <string_view>

#include "common/fatal_stop.h"
#include "common/fd_write.h"
#include "common/file_replacement.h"
#include "common/os_error.h"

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
//  - A full buffer is written only up to its last line feed; the partial line after it
//    moves to the front and waits for its end. A line longer than the whole buffer makes the
//    buffer grow. So whenever a stop signal cuts the run short, the stream ends with a
//    whole line, as it would with per-line writes. A kill that nothing can catch gives no
//    such promise: the kernel may stop a large write(2) at any page boundary, inside a line.
//  - SIGINT, SIGTERM and SIGHUP write the complete lines still held, then end the process
//    by the same signal, so that the shell sees the usual status. The handler uses write(2)
//    alone. If it lands while a write of the buffer is under way it cannot know how much of
//    it the kernel took, so it leaves a note and the writer ends the run once its write is
//    done. A second signal ends the run at once, for a reader that never drains.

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
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Set after a failed write, so that a write which cannot succeed is reported once.
volatile std::sig_atomic_t stdout_broken = 0;

// Set while held bytes are being written, moved or copied to a larger buffer; the stop-signal
// handler then only records its signal, which the writer acts on when it is done.
volatile std::sig_atomic_t writing_held = 0;
volatile std::sig_atomic_t pending_stop_signal = 0;
// Set by the first stop signal; any later one ends the run at once.
volatile std::sig_atomic_t stopping = 0;

// Where standard output is a plain file under a file-size limit (ulimit -f), the kernel would
// take the part of a write that fits and refuse the rest, cutting a line. Async-signal-safe.
std::size_t bytesThatFit(std::size_t size) {
    rlimit limit{};
    struct stat file {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        ::fstat(STDOUT_FILENO, &file) != 0 || !S_ISREG(file.st_mode)) {
        return size;
    }
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    const off_t at =
        flags >= 0 && (flags & O_APPEND) != 0 ? file.st_size : ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
    if (at < 0) {
        return size;
    }
    const auto room = static_cast<rlim_t>(at) >= limit.rlim_cur
                          ? std::size_t{0}
                          : static_cast<std::size_t>(limit.rlim_cur - static_cast<rlim_t>(at));
    return std::min(size, room);
}

// Writes [data, data + size), or, when a file-size limit leaves room for less, the whole lines
// that fit, and then fails as the kernel would have: standard output then ends with a line
// feed. Async-signal-safe; 0 or the errno of the failure.
int writeWholeLinesThatFit(const char* data, std::size_t size) {
    const std::size_t fit = bytesThatFit(size);
    if (fit == size) {
        return writeAll(STDOUT_FILENO, data, size);
    }
    std::size_t through = fit;
    while (through > 0 && data[through - 1] != '\n') {
        --through;
    }
    const int error = writeAll(STDOUT_FILENO, data, through);
    return error != 0 ? error : EFBIG;
}

// Async-signal-safe: writes the held bytes up to the last line feed, giving up at the first
// error since nothing is left to report it to.
void writeCompleteLinesForSignal() {
    const detail::StdoutState& out = detail::stdout_state;
    std::size_t through = out.used.load(std::memory_order_acquire);
    while (through > 0 && out.data[through - 1] != '\n') {
        --through;
    }
    if (!stdout_broken) {
        writeWholeLinesThatFit(out.data, through);
    }
}

// Async-signal-safe: ends the process by `signal` with its default action, leaving no
// temporary file behind.
[[noreturn]] void endBySignal(int signal) {
    removeTemporaryFileOnStop();
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal, &default_action, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal);
    ::raise(signal);
    ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    // Only reached if the default action does not end the process.
    ::_exit(128 + signal);
}

// Installed without masking the stop signals, so that a second one can interrupt a first
// whose write waits on a reader that never reads.
extern "C" void onStopSignal(int signal) {
    if (stopping != 0) {
        endBySignal(signal);
    }
    stopping = 1;
    if (writing_held != 0) {
        pending_stop_signal = signal;
        return;
    }
    writeCompleteLinesForSignal();
    endBySignal(signal);
}

PrintFailure failureOf(int error, std::source_location where) {
    const std::string description = error == kWriteMadeNoProgress
                                        ? std::string("failed to write whole buffer")
                                        : describeOsError(error);
    return {"failed printing to stdout: " + description, where};
}

// The held bytes may change under the stop-signal handler's eyes only between these two.
void beginChangingHeld() {
    writing_held = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

// A signal that came while the held bytes changed is acted on now. It is looked for after the
// flag is down, so that one landing between the look and the clearing is not lost: from then
// on the handler acts by itself.
void endChangingHeld() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    writing_held = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (pending_stop_signal != 0) {
        writeCompleteLinesForSignal();
        endBySignal(pending_stop_signal);
    }
}

// Writes the first `size` held bytes and keeps the rest; 0, or the error of the write, after
// which nothing is held. Allocates nothing, for the out-of-memory stop.
int writeHeldBytes(std::size_t size) {
    detail::StdoutState& out = detail::stdout_state;
    if (size == 0) {
        return 0;
    }
    beginChangingHeld();
    const int error = stdout_broken ? 0 : writeWholeLinesThatFit(out.data, size);
    const std::size_t used = out.used.load(std::memory_order_relaxed);
    std::memmove(out.data, out.data + size, used - size);
    out.used.store(error != 0 ? 0 : used - size, std::memory_order_release);
    if (error != 0) {
        stdout_broken = 1;
    }
    endChangingHeld();
    return error;
}

constexpr std::source_location writeHeldPlace() {
    return std::source_location::current();
}

std::optional<PrintFailure> writeHeld(std::size_t size) {
    if (const int error = writeHeldBytes(size)) {
        return failureOf(error, writeHeldPlace());
    }
    return std::nullopt;
}

// A buffer full of one unfinished line doubles, so that the line still goes out whole: a stop
// signal then never leaves part of it behind, on a terminal or anywhere else. The longest line
// the program prints is about as long as the chain line of the data file, which is in memory
// already.
void growHeld() {
    detail::StdoutState& out = detail::stdout_state;
    const std::size_t capacity = out.capacity * 2;
    char* larger = new char[capacity];
    beginChangingHeld();
    char* smaller = out.data;
    std::memcpy(larger, smaller, out.used.load(std::memory_order_relaxed));
    out.data = larger;
    out.capacity = capacity;
    endChangingHeld();
    delete[] smaller;
}

[[noreturn]] void stopOnFailure(const PrintFailure& failure) {
    fatalStop(failure.message, failure.where);
}

void choosePolicy() {
    detail::StdoutState& out = detail::stdout_state;
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    const std::size_t capacity = terminal ? kTerminalCapacity : kFileCapacity;
    // Lives until the process ends: the fatal stop may flush from anywhere. Nothing changes
    // before it is had, so that a refused allocation leaves no capacity without its buffer.
    out.data = new char[capacity];
    out.flush_each_line = terminal;
    out.capacity = capacity;
    out.used.store(0, std::memory_order_relaxed);
}

// How many held bytes end with the last line feed; zero when none is held.
std::size_t throughLastLineFeed() {
    const detail::StdoutState& out = detail::stdout_state;
    // Searched from the end, which a full buffer of trace lines reaches within one line.
    const std::size_t last =
        std::string_view(out.data, out.used.load(std::memory_order_relaxed)).rfind('\n');
    return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace

void startConsole() {
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file-size limit (ulimit -f) a write then fails with EFBIG and the run stops with
    // its diagnostic, on standard output as on graph.png, instead of dying without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    action.sa_flags = SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals) {
        // A signal ignored by whoever started the run (nohup, a background job) stays ignored.
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}

void detail::printStdoutSlow(std::string_view text) {
    StdoutState& out = stdout_state;
    if (out.capacity == 0) {
        choosePolicy();
    }
    for (;;) {
        const std::size_t used = out.used.load(std::memory_order_relaxed);
        const std::size_t room = std::min(out.capacity - used, text.size());
        std::memcpy(out.data + used, text.data(), room);
        out.used.store(used + room, std::memory_order_release);
        text.remove_prefix(room);
        if (text.empty()) {
            break;
        }
        // The buffer is full: out with its whole lines, or, when it holds part of one line
        // only, room for the rest of that line.
        const std::size_t through = throughLastLineFeed();
        if (through == 0) {
            growHeld();
        } else if (auto failure = writeHeld(through)) {
            stopOnFailure(*failure);
        }
    }
    if (out.flush_each_line) {
        if (auto failure = writeHeld(throughLastLineFeed())) {
            stopOnFailure(*failure);
        }
    }
}

void flushStdout() {
    if (auto failure = tryFlushStdout()) {
        stopOnFailure(*failure);
    }
}

std::optional<PrintFailure> tryFlushStdout() {
    return writeHeld(detail::stdout_state.used.load(std::memory_order_relaxed));
}

int flushCompleteLinesForStop() {
    return writeHeldBytes(throughLastLineFeed());
}

std::source_location stdoutWritePlace() {
    return writeHeldPlace();
}

}  // namespace loopfinder
