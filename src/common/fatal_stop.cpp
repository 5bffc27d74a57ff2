#include "common/fatal_stop.h"

#include <cxxabi.h>
#include <sys/resource.h>
#include <unistd.h>

// backtrace() is glibc's; elsewhere a requested backtrace says that none is available.
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define LOOPFINDER_HAS_BACKTRACE 1
#endif

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/console_output.h"
#include "common/fd_write.h"
#include "common/file_replacement.h"

namespace loopfinder {

namespace {

bool backtraceRequested() {
    const char* setting = std::getenv("LOOPFINDER_BACKTRACE");
    return setting != nullptr && *setting != '\0' && std::strcmp(setting, "0") != 0;
}

#ifdef LOOPFINDER_HAS_BACKTRACE
// backtrace_symbols() gives "binary(mangled+0x1f) [0xaddr]"; readers want the C++ name.
std::string readableFrame(const char* symbol) {
    std::string frame(symbol);
    const auto open = frame.find('(');
    const auto plus = frame.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) {
        return frame;
    }
    const std::string mangled = frame.substr(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !demangled) {
        return frame;
    }
    return frame.substr(0, open + 1) + demangled.get() + frame.substr(plus);
}

std::string backtraceText() {
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    std::string text = "stack backtrace:\n";
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count),
                                                         &std::free);
    for (int i = 0; i < count; ++i) {
        text += "  " + std::to_string(i) + ": ";
        text += symbols ? readableFrame(symbols.get()[i]) : std::string("?");
        text += '\n';
    }
    return text;
}

#else

std::string backtraceText() {
    return "stack backtrace: not available on this system\n";
}

#endif

constexpr std::string_view kHint = "note: set LOOPFINDER_BACKTRACE=1 to display a backtrace\n";

// Text put together in static storage, for the stop that cannot allocate; what does not fit
// is cut.
struct StaticText {
    char data[2048];
    std::size_t used = 0;
};

void add(StaticText& text, std::string_view piece) {
    const std::size_t room = sizeof text.data - text.used;
    const std::size_t size = piece.size() < room ? piece.size() : room;
    std::memcpy(text.data + text.used, piece.data(), size);
    text.used += size;
}

void addNumber(StaticText& text, unsigned long long number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    add(text, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

StaticText out_of_memory_diagnostic;

}  // namespace

void outOfMemoryStop(std::source_location where) noexcept {
    StaticText& text = out_of_memory_diagnostic;
    text.used = 0;
    // The held lines go out first; if that fails, the failed print is what stopped the run.
    const int print_error = flushCompleteLinesForStop();
    if (print_error != 0) {
        where = stdoutWritePlace();
    }
    add(text, "thread 'main' stopped at ");
    add(text, where.file_name());
    add(text, ":");
    addNumber(text, where.line());
    add(text, ":");
    addNumber(text, where.column());
    add(text, ":\n");
    if (print_error == kWriteMadeNoProgress) {
        add(text, "failed printing to stdout: failed to write whole buffer");
    } else if (print_error != 0) {
        // strerror gives the text of a known errno from static storage.
        add(text, "failed printing to stdout: ");
        add(text, std::strerror(print_error));
        add(text, " (os error ");
        addNumber(text, static_cast<unsigned>(print_error));
        add(text, ")");
    } else {
        // What the user can change: a limit set with ulimit -v or prlimit --as is named.
        add(text, "out of memory: the system refused an allocation");
        rlimit limit{};
        if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            add(text, " under an address-space limit of ");
            addNumber(text, limit.rlim_cur >> 20);
            add(text, " MiB (ulimit -v)");
        }
    }
    add(text, "\n");
    if (!backtraceRequested()) {
        add(text, kHint);
        writeAll(STDERR_FILENO, text.data, text.used);
    } else {
#ifdef LOOPFINDER_HAS_BACKTRACE
        // backtrace_symbols_fd writes the frames without allocating; unlike the usual
        // backtrace, their names stay mangled.
        add(text, "stack backtrace:\n");
        writeAll(STDERR_FILENO, text.data, text.used);
        void* frames[128];
        ::backtrace_symbols_fd(frames, ::backtrace(frames, 128), STDERR_FILENO);
#else
        add(text, "stack backtrace: not available on this system\n");
        writeAll(STDERR_FILENO, text.data, text.used);
#endif
    }
    removeTemporaryFileOnStop();
    std::_Exit(101);
}

void fatalStop(std::string_view message, std::source_location where) {
    fatalStopWithNote(message, {}, where);
}

void fatalStopWithNote(std::string_view message, std::string_view note,
                       std::source_location where) {
    // What standard output holds goes out before the diagnostic; if that fails, the failed
    // print is what stopped the run.
    std::string message_line(message);
    if (auto failure = tryFlushStdout()) {
        message_line = std::move(failure->message);
        where = failure->where;
        note = {};
    }
    std::string diagnostic = "thread 'main' stopped at ";
    diagnostic += where.file_name();
    diagnostic += ':' + std::to_string(where.line()) + ':' + std::to_string(where.column()) + ":\n";
    diagnostic += message_line;
    diagnostic += '\n';
    diagnostic += backtraceRequested() ? backtraceText() : std::string(kHint);
    if (!note.empty()) {
        diagnostic += note;
        diagnostic += '\n';
    }
    // Nowhere is left to report a failure of this write to.
    writeAll(STDERR_FILENO, diagnostic.data(), diagnostic.size());
    removeTemporaryFileOnStop();
    std::_Exit(101);
}

}  // namespace loopfinder
