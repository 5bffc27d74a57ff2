/*
 * Cuts text into lines, reads names out of them and writes names so that they can be read again.
 * forEachLine checks a line's UTF-8 before its callback sees it, so columns can be counted in
 * characters. scanName does the reading, with firstOf to jump to the next byte that matters;
 * readName copies its result, and writtenName asks readName whether a name can stay bare.
 */
#include "names/name_syntax.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstdio>

#include "graph_input/data_error_text.h"
#include "graph_input/utf8_check.h"

namespace loopfinder::names {
namespace {

// Which bytes are one of `kStops`.
template <char... kStops>
constexpr std::array<bool, 256> kIsStop = [] {
    std::array<bool, 256> table{};
    ((table[static_cast<unsigned char>(kStops)] = true), ...);
    return table;
}();

#if defined(__SSE2__)
// Bit k set when byte k of the sixteen at `at` is one of `kStops`.
template <char... kStops>
unsigned stopsAmong16(const char* at) {
    // The load needs no alignment, but all sixteen bytes must lie within the line; firstOf sees to
    // that.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i stops = _mm_setzero_si128();
    ((stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kStops)))), ...);
    return static_cast<unsigned>(_mm_movemask_epi8(stops));
}
#endif

// The offset of the first byte at or after `at` that is one of `kStops`, or the line's size.
// Names are most of an edge list's bytes: with SSE2, sixteen bytes are looked at at once, the
// last few of a line among the line's last sixteen.
template <char... kStops>
std::size_t firstOf(std::string_view line, std::size_t at) {
#if defined(__SSE2__)
    if (line.size() >= 16) {
        for (; at + 16 <= line.size(); at += 16) {
            const unsigned stops = stopsAmong16<kStops...>(line.data() + at);
            if (stops != 0) {
                return at + static_cast<std::size_t>(std::countr_zero(stops));
            }
        }
        // Fewer than sixteen bytes remain, so the load backs up over bytes already passed and the
        // shift drops their bits. For 20 bytes read from 0, `at` is 16 and last16 is 4: shifting
        // by 12 makes bit 0 stand for byte 16.
        const std::size_t last16 = line.size() - 16;
        const unsigned stops =
            at < line.size() ? stopsAmong16<kStops...>(line.data() + last16) >> (at - last16) : 0;
        return stops != 0 ? at + static_cast<std::size_t>(std::countr_zero(stops)) : line.size();
    }
#endif
    while (at < line.size() && !kIsStop<kStops...>[static_cast<unsigned char>(line[at])]) {
        ++at;
    }
    return at;
}

// Where a bare name may end: a blank, ',', ';', '#', '"', or a '-' that may start "->".
std::size_t mayEndBareName(std::string_view line, std::size_t at) {
    return firstOf<' ', '\t', '\r', ',', ';', '#', '"', '-'>(line, at);
}

}  // namespace

std::string errorText(std::string_view file_name, const SourceError& error) {
    TextPlace place;
    place.line = error.line;
    place.column = error.column;
    return placeText(file_name, place) + ": " + error.message;
}

std::size_t columnOf(std::string_view line, std::size_t offset) {
    // Zoë takes four bytes, so the byte at offset 4 after it is in column 4, not 5.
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
    // A line feed at the very end starts no further line: "a\nb\n" gives two lines, "a\n\nb"
    // three. An error does not stop the loop, so each line can add one.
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

NameView scanName(std::string_view line, std::size_t at, std::string& scratch) {
    NameView view;
    // On an error `end` stays at the name's start, which is where the caller places the message.
    view.end = at;
    if (at < line.size() && line[at] == '"') {
        const std::size_t start = at + 1;
        std::size_t k = firstOf<'"', '\\'>(line, start);
        std::string_view name = line.substr(start, k - start);
        if (k < line.size() && line[k] == '\\') {
            // Escapes: the name is the text with each \" and \\ made one character.
            scratch.assign(name);
            // Starts on the first backslash. Stepping over it keeps an escaped quote from ending
            // the loop: a\"b gives a"b. A backslash before another character is kept as it is.
            for (; k < line.size() && line[k] != '"'; ++k) {
                if (line[k] == '\\' && k + 1 < line.size() &&
                    (line[k + 1] == '"' || line[k + 1] == '\\')) {
                    ++k;
                }
                scratch += line[k];
            }
            name = scratch;
        }
        // Tested first, since without a closing quote k + 1 would lie past the line.
        if (k == line.size()) {
            view.error = "the quoted name has no closing '\"'";
        } else if (name.empty()) {
            view.error = "a name cannot be empty";
        } else if (name.find('\r') != std::string_view::npos) {
            view.error = "a name cannot hold a carriage return: names.txt keeps one name a line";
        } else {
            view.name = name;
            view.end = k + 1;
        }
        return view;
    }
    std::size_t k = mayEndBareName(line, at);
    // A '-' ends the name only as part of an arrow: in a-b->c the scan passes offset 1, stops at 3
    // and yields a-b.
    while (k < line.size() && line[k] == '-' && !atArrow(line, k)) {
        k = mayEndBareName(line, k + 1);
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
    // Copied here because the view may point into `scratch`, which ends with this call.
    read.name = view.name;
    read.end = view.end;
    read.error = view.error;
    return read;
}

std::string writtenName(std::string_view name) {
    const NameRead bare = readName(name, 0);
    // An empty name already fails with an error, so name[0] exists when it is read. The quote test
    // is needed because a name that is itself "a", quotes included, would scan to its end without
    // error but read back as a.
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
