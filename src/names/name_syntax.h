#pragma once

// The words of the edge lists and chain files that loopfinder-names reads: names, bare or
// quoted, and the marks between them. Positions are byte offsets into one line; what a user
// sees is the column, counted in characters from 1 as the program counts them.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loopfinder::names {

// Where in a file something is wrong, and what.
struct SourceError {
    std::size_t line = 0;    // from 1
    std::size_t column = 0;  // in characters, from 1
    std::string message;
};

// The text "FILE:LINE:COLUMN: MESSAGE", as the program words the errors of its data file.
std::string errorText(std::string_view file_name, const SourceError& error);

// The column, in characters from 1, of the byte at `offset` of `line` (valid UTF-8 before it).
std::size_t columnOf(std::string_view line, std::size_t offset);

// The error for the first byte of `line` that is not valid UTF-8, if any.
std::optional<SourceError> utf8Error(std::string_view line, std::size_t line_number);

// Calls `read_line` with each line of `text` (cut at line feeds) and its number from 1, and
// keeps each error it returns; a line that is not valid UTF-8 gives its error instead.
void forEachLine(
    std::string_view text, std::vector<SourceError>& errors,
    const std::function<std::optional<SourceError>(std::string_view, std::size_t)>& read_line);

// The offset of the first character at or after `at` that is not a space, a tab or a carriage
// return (the end of a Windows line).
inline std::size_t skipBlanks(std::string_view line, std::size_t at) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) {
        ++at;
    }
    return at;
}

// Whether the line has ended at `at`: its end, or a comment.
inline bool atLineEnd(std::string_view line, std::size_t at) {
    return at >= line.size() || line[at] == '#';
}

// Whether "->" starts at `at`.
inline bool atArrow(std::string_view line, std::size_t at) {
    return at + 1 < line.size() && line[at] == '-' && line[at + 1] == '>';
}

// A name as scanName finds it, without a copy where it can be.
struct NameView {
    std::string_view name;   // empty on an error
    std::size_t end = 0;     // the offset after the name
    std::string_view error;  // the error's message, its place being the name's start
};

// Reads the name that starts at `at`: "quoted like this" (\" and \\ stand for " and \) or bare,
// a run of characters up to a blank, ',', ';', '#', '"' or "->". The name is a view of `line`,
// or of `scratch` for a quoted name with a backslash in it, good until scratch changes.
NameView scanName(std::string_view line, std::size_t at, std::string& scratch);

struct NameRead {
    std::string name;     // empty on an error
    std::size_t end = 0;  // the offset after the name
    std::string error;    // the error's message, its place being the name's start
};

// The same, copied.
NameRead readName(std::string_view line, std::size_t at);

// The name as it reads back: bare when it can be, quoted otherwise.
std::string writtenName(std::string_view name);

}  // namespace loopfinder::names
