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

}  // namespace loopfinder
