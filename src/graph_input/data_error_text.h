#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "graph_input/data_faults.h"
#include "graph_input/number_parse.h"

namespace loopfinder {

// How many characters of a piece or a line a message quotes at most.
inline constexpr std::size_t kQuotedCharacters = 40;

// What is wrong with the `kind` piece of `size` bytes at byte `from` of `line` that did not parse
// with `error`, in a few words and with the piece quoted: `"2\r" is not a decimal id (a Windows
// line ending?)`. An empty piece has nothing to show, so the line around it is quoted instead:
// `empty id in "1,,2"`.
std::string describeBadNumber(PieceKind kind, NumberError error, std::string_view line,
                              std::size_t from, std::size_t size);

// The line of text from byte `from` of `text` on, between double quotes, at most
// kQuotedCharacters characters of it; "..." inside the quotes marks a cut on either side. What a
// reader could not see or tell apart is escaped: control characters as \r, \t or \x01, bytes
// that are not UTF-8 as \xE9, invisible and look-alike spaces as \u{FEFF}, and " and \ with a
// backslash.
std::string quoteText(std::string_view text, std::size_t from = 0);

// `path`, then the line and column of `place` when its line has been counted: "./Data.txt:3:3",
// the start of every message that points into a file.
std::string placeText(std::string_view path, const TextPlace& place);

// The last line of a stop for a bad number: where the piece is and what is wrong with it,
// `./Data.txt:3:3: empty id in "1,,2"`. Without its line feed.
std::string badNumberNote(std::string_view path, const NumberFailure& failure);

// The line (with its line feed) that tells why a data file is read as empty and that the run
// goes on: `warning: ./Data.txt: No such file or directory (os error 2); going on with an empty
// graph`.
std::string unreadableDataWarning(std::string_view path, const UnreadableData& why);

}  // namespace loopfinder
