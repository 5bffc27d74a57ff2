#include "common/fatal_stop.h"

#include <cxxabi.h>
#include <unistd.h>

// backtrace() is glibc's; elsewhere a requested backtrace says that none is available.
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define LOOPFINDER_HAS_BACKTRACE 1
#endif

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

}  // namespace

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
    diagnostic += backtraceRequested()
                      ? backtraceText()
                      : std::string("note: set LOOPFINDER_BACKTRACE=1 to display a backtrace\n");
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
