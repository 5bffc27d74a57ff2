#include "names/name_syntax.h"

#include <cstdio>

#include "graph_input/utf8_check.h"

namespace loopfinder::names {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Characters that end a bare name; "->" ends one as well.
bool endsBareName(char c) {
    return isBlank(c) || c == ',' || c == ';' || c == '#' || c == '"';
}

}  // namespace

std::string errorText(std::string_view file_name, const SourceError& error) {
    return std::string(file_name) + ":" + std::to_string(error.line) + ":" +
           std::to_string(error.column) + ": " + error.message;
}

std::size_t columnOf(std::string_view line, std::size_t offset) {
    return countUtf8Characters(line.substr(0, offset)) + 1;
}

namespace {

// The error for the first byte of `line` that is not valid UTF-8, if any.
std::optional<SourceError> utf8Error(std::string_view line, std::size_t line_number) {
    const std::size_t invalid = firstInvalidUtf8Byte(line);
    if (invalid == line.size()) {
        return std::nullopt;
    }
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(line[invalid]));
    return SourceError{line_number, columnOf(line, invalid),
                       std::string("invalid UTF-8 byte ") + byte};
}

}  // namespace

void forEachLine(
    std::string_view text, std::vector<SourceError>& errors,
    const std::function<std::optional<SourceError>(std::string_view, std::size_t)>& read_line) {
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t feed = text.find('\n');
        const std::string_view line = text.substr(0, feed);
        text = feed == std::string_view::npos ? std::string_view{} : text.substr(feed + 1);
        std::optional<SourceError> error = utf8Error(line, number);
        if (!error) {
            error = read_line(line, number);
        }
        if (error) {
            errors.push_back(std::move(*error));
        }
    }
}

std::size_t skipBlanks(std::string_view line, std::size_t at) {
    while (at < line.size() && isBlank(line[at])) {
        ++at;
    }
    return at;
}

bool atLineEnd(std::string_view line, std::size_t at) {
    return at >= line.size() || line[at] == '#';
}

bool atArrow(std::string_view line, std::size_t at) {
    return line.substr(at, 2) == "->";
}

NameRead readName(std::string_view line, std::size_t at) {
    NameRead read;
    if (at < line.size() && line[at] == '"') {
        std::size_t k = at + 1;
        for (; k < line.size() && line[k] != '"'; ++k) {
            if (line[k] == '\\' && k + 1 < line.size() &&
                (line[k + 1] == '"' || line[k + 1] == '\\')) {
                ++k;
            }
            read.name += line[k];
        }
        if (k == line.size()) {
            return {.name = {}, .end = at, .error = "the quoted name has no closing '\"'"};
        }
        read.end = k + 1;
        if (read.name.empty()) {
            return {.name = {}, .end = at, .error = "a name cannot be empty"};
        }
        return read;
    }
    std::size_t k = at;
    while (k < line.size() && !endsBareName(line[k]) && !atArrow(line, k)) {
        ++k;
    }
    if (k == at) {
        return {.name = {}, .end = at, .error = "expected a name"};
    }
    return {.name = std::string(line.substr(at, k - at)), .end = k, .error = {}};
}

std::string writtenName(std::string_view name) {
    const NameRead bare = readName(name, 0);
    if (bare.error.empty() && bare.end == name.size() && name[0] != '"') {
        return std::string(name);
    }
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace loopfinder::names
