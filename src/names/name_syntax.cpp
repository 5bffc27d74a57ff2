#include "names/name_syntax.h"

#include "common/utf8_decode.h"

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
    std::size_t column = 1;
    for (std::size_t k = 0; k < offset && k < line.size(); ++k) {
        column += isUtf8Continuation(static_cast<unsigned char>(line[k])) ? 0 : 1;
    }
    return column;
}

std::optional<std::size_t> invalidUtf8Offset(std::string_view line) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    for (std::size_t k = 0; k < line.size();) {
        if (bytes[k] < 0x80) {
            ++k;
            continue;
        }
        const std::size_t length = utf8SequenceLength(bytes + k, line.size() - k);
        if (length == 0) {
            return k;
        }
        k += length;
    }
    return std::nullopt;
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
