#pragma once

#include <source_location>
#include <string_view>

namespace loopfinder {

// Ends the run: writes out what standard output holds, then a three-line diagnostic on
// standard error (where the failed check is, `message`, and how to get a backtrace), and
// exits with status 101. `where` defaults to the caller's position.
[[noreturn]] void fatalStop(std::string_view message,
                            std::source_location where = std::source_location::current());

}  // namespace loopfinder
