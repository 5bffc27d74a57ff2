#pragma once

#include <source_location>
#include <string_view>

namespace loopfinder {

// Ends the run: writes out what standard output holds, then a three-line diagnostic on
// standard error (where the failed check is, `message`, and how to get a backtrace), and
// exits with status 101. `where` defaults to the caller's position.
[[noreturn]] void fatalStop(std::string_view message,
                            std::source_location where = std::source_location::current());

// fatalStop with one more line, `note` (given without its line feed), after the hint or the
// backtrace, for what the stop line cannot say, such as where in an input the fault lies. A stop
// that turns into one for a failed print leaves the note out: it would point at the wrong fault.
[[noreturn]] void fatalStopWithNote(std::string_view message, std::string_view note,
                                    std::source_location where);

// The stop for a refused allocation, made without allocating: the complete lines held for
// standard output go out, then the three lines of the diagnostic, from text composed in static
// storage ("out of memory: ...", naming an address-space limit when one is set), and the exit
// status is 101, however many allocations would fail on the way.
[[noreturn]] void outOfMemoryStop(
    std::source_location where = std::source_location::current()) noexcept;

}  // namespace loopfinder
