#pragma once

// A file read a line at a time, as the program reads its data file: in large pieces with
// read(2), never held whole. A run's standard output can be a trace of gigabytes, often piped
// straight in, where a stream that reads standard input in step with C's stdio crawls.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace loopfinder::names {

// Gets each line without its line feed, and its number from 1; false stops the reading.
using LineTaker = std::function<bool(std::string_view line, std::size_t number)>;

// Hands each line of the file at `path` (standard input for "-") to `take_line`, in pieces of
// `piece_size` bytes; a last line without a line feed is a line too. Gives 0 once every line
// was taken or the taker stopped, or the errno of the open or the read that failed.
int forEachFileLine(const std::string& path, const LineTaker& take_line,
                    std::size_t piece_size = 256 * 1024);

}  // namespace loopfinder::names
