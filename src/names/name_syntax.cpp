#include "names/name_syntax.h"

#include <cstdio>

#include "graph_input/data_error_text.h"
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
    TextPlace place;
    place.line = error.line;
    place.column = error.column;
    return placeText(file_name, place) + ": " + error.message;
}

std::size_t columnOf(std::string_view line, std::size_t offset) {
    return countUtf8Characters(line.substr(0, offset)) + 1;
}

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

NameView scanName(std::string_view line, std::size_t at, std::string& scratch) {
    NameView view;
    view.end = at;
    if (at < line.size() && line[at] == '"') {
        const std::size_t start = at + 1;
        std::size_t k = start;
        while (k < line.size() && line[k] != '"' && line[k] != '\\') {
            ++k;
        }
        std::string_view name = line.substr(start, k - start);
        if (k < line.size() && line[k] == '\\') {
            // Escapes: the name is the text with each \" and \\ made one character.
            scratch.assign(name);
            for (; k < line.size() && line[k] != '"'; ++k) {
                if (line[k] == '\\' && k + 1 < line.size() &&
                    (line[k + 1] == '"' || line[k + 1] == '\\')) {
                    ++k;
                }
                scratch += line[k];
            }
            name = scratch;
        }
        if (k == line.size()) {
            view.error = "the quoted name has no closing '\"'";
        } else if (name.empty()) {
            view.error = "a name cannot be empty";
        } else {
            view.name = name;
            view.end = k + 1;
        }
        return view;
    }
    std::size_t k = at;
    while (k < line.size() && !endsBareName(line[k]) &&
           !(line[k] == '-' && k + 1 < line.size() && line[k + 1] == '>')) {
        ++k;
    }
    if (k == at) {
        view.error = "expected a name";
    } else {
        view.name = line.substr(at, k - at);
        view.end = k;
    }
    return view;
}

NameRead readName(std::string_view line, std::size_t at) {
    std::string scratch;
    const NameView view = scanName(line, at, scratch);
    NameRead read;
    read.name = view.name;
    read.end = view.end;
    read.error = view.error;
    return read;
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
