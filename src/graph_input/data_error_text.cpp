#include "graph_input/data_error_text.h"

#include <cstdio>

#include "common/os_error.h"
#include "common/utf8_decode.h"
#include "graph_input/utf8_check.h"

namespace loopfinder {

namespace {

// Characters that show as nothing or as an ordinary space: a reader could not tell them apart from
// one, or from no character at all.
bool looksLikeSpaceOrNothing(char32_t c) {
    return (c >= 0x80 && c <= 0xA0) || c == 0xAD || (c >= 0x2000 && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 ||
           c == 0xFEFF;
}

void appendHex(std::string& out, const char* format, unsigned value) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, format, value);
    out.append(text, static_cast<std::size_t>(length));
}

// Appends the character (or the byte that is not UTF-8) at byte `at` of `text`, escaped where it
// must be, and gives its length in bytes.
std::size_t appendShown(std::string& out, std::string_view text, std::size_t at) {
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char byte = bytes[at];
    if (byte < 0x80) {
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    appendHex(out, "\\x%02X", byte);
                } else {
                    out += static_cast<char>(byte);
                }
        }
        return 1;
    }
    const std::size_t length = utf8SequenceLength(bytes + at, text.size() - at);
    if (length == 0) {
        appendHex(out, "\\x%02X", byte);
        return 1;
    }
    const char32_t c = decodeUtf8Sequence(bytes + at, length);
    if (looksLikeSpaceOrNothing(c)) {
        appendHex(out, "\\u{%04X}", static_cast<unsigned>(c));
    } else {
        out.append(text.substr(at, length));
    }
    return length;
}

// The byte where the character before the one at byte `at` of `text` starts.
std::size_t previousCharacter(std::string_view text, std::size_t at) {
    do {
        --at;
    } while (at > 0 && isUtf8Continuation(static_cast<unsigned char>(text[at])));
    return at;
}

// `line` quoted so that the place at byte `at` is in view: from its start when that place is
// near it, else from a little before the place.
std::string quoteLineAround(std::string_view line, std::size_t at) {
    constexpr std::size_t kBefore = kQuotedCharacters / 2;
    if (countUtf8Characters(line.substr(0, at)) <= kQuotedCharacters - kBefore / 2) {
        return quoteText(line);
    }
    std::size_t from = at;
    for (std::size_t k = 0; k < kBefore; ++k) {
        from = previousCharacter(line, from);
    }
    return quoteText(line, from);
}

// Why a piece that holds more than digits is no id, from its first character that is no digit
// (after a leading '+'), or nothing when the quote says enough.
std::string_view invalidDigitReason(std::string_view line, std::size_t from, std::size_t size) {
    const std::string_view piece = line.substr(from, size);
    std::size_t k = piece.size() > 1 && piece.front() == '+' ? 1 : 0;
    while (k < piece.size() && piece[k] >= '0' && piece[k] <= '9') {
        ++k;
    }
    if (k == piece.size()) {
        return {};  // a lone '+'
    }
    switch (piece[k]) {
        case '\r':
            return k + 1 == piece.size() && from + size == line.size()
                       ? " is not a decimal id (a Windows line ending?)"
                       : " is not a decimal id (a carriage return)";
        case ' ':
            return " is not a decimal id (a space)";
        case '\t':
            return " is not a decimal id (a tab)";
        case '-':
            return " is not a decimal id (a minus sign)";
        default:
            return " is not a decimal id";
    }
}

}  // namespace

std::string quoteText(std::string_view text, std::size_t from) {
    std::string quote = from > 0 ? "\"..." : "\"";
    std::size_t at = from;
    for (std::size_t shown = 0; at < text.size() && shown < kQuotedCharacters; ++shown) {
        at += appendShown(quote, text, at);
    }
    quote += at < text.size() ? "...\"" : "\"";
    return quote;
}

std::string describeBadNumber(PieceKind kind, NumberError error, std::string_view line,
                              std::size_t from, std::size_t size) {
    if (error == NumberError::Empty) {
        std::string_view what = "empty id in ";
        if (kind == PieceKind::NodeId) {
            what = "empty node id in ";
        } else if (kind == PieceKind::Neighbour) {
            // Right after the first colon and not followed by a comma: the whole list is empty.
            const bool whole_list =
                from > 0 && line[from - 1] == ':' && (from == line.size() || line[from] != ',');
            what = whole_list ? "node without neighbours in " : "empty neighbour id in ";
        }
        return std::string(what) + quoteLineAround(line, from);
    }
    const std::string quote = quoteText(line.substr(from, size));
    if (error == NumberError::PosOverflow) {
        return quote + " is too large for a 64-bit id";
    }
    if (line.substr(from, size).starts_with("\xEF\xBB\xBF")) {
        return quote + " starts with a byte-order mark (EF BB BF)";
    }
    return quote + std::string(invalidDigitReason(line, from, size));
}

std::string placeText(std::string_view path, const TextPlace& place) {
    std::string text(path);
    if (place.line != 0) {
        text += ':' + std::to_string(place.line) + ':' + std::to_string(place.column);
    }
    return text;
}

std::string badNumberNote(std::string_view path, const NumberFailure& failure) {
    return placeText(path, failure.place) + ": " + failure.description;
}

std::string unreadableDataWarning(std::string_view path, const UnreadableData& why) {
    std::string warning = "warning: ";
    if (why.os_error != 0) {
        warning += std::string(path) + ": " + describeOsError(why.os_error);
    } else {
        warning += placeText(path, why.place) + ": invalid UTF-8 byte ";
        appendHex(warning, "0x%02X", why.byte);
    }
    return warning + "; going on with an empty graph\n";
}

}  // namespace loopfinder
