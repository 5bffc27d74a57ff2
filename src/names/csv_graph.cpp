// A reader of its own rather than Debian's libcsv. libcsv's callbacks say neither the line nor
// the column of a field, so its errors could not be placed, and it is slower: on the same
// 216 MB export (7 million rows of three columns, one quoted), csv_parse with a field and a row
// callback that keep nothing takes 1.21 billion instructions per 30 MB (valgrind
// --tool=callgrind) and reads about 380 MB/s of CPU time, this reader 0.67 billion and about
// 550 MB/s. It keeps each field a view into the text (a copy only for doubled quotes), and
// notes on the way whether a name holds a line break or a byte beyond ASCII, so that a name is
// checked without a second pass.

#include "names/csv_graph.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "common/invariant.h"
#include "graph_input/utf8_check.h"
#include "names/edge_intake.h"
#include "names/named_graph.h"

namespace loopfinder::names {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Past this many, a file is most likely read in the wrong format or with the wrong separator;
// more of the same would only bury the first ones.
constexpr std::size_t kMostErrors = 100;

// Where the reading is: the next byte, its line, and where that line starts (so that a column
// can be counted in characters from there).
struct Position {
    std::size_t at = 0;
    std::size_t line = 1;
    std::size_t line_start = 0;
};

struct Field {
    std::string_view value;  // into the text, or into a copy for doubled quotes
    Position start;          // its first byte: the opening quote of a quoted field
    bool copied = false;     // its quotes were doubled, so `value` is a copy
    // What the scan saw on the way, so that a name is checked without a second pass: a byte
    // beyond ASCII (then its UTF-8 is checked), a line feed or carriage return (quoted only).
    bool beyond_ascii = false;
    bool line_break = false;
};

enum class FieldEnd { row, next_field, error, stop };

struct Reader {
    std::string_view text;
    char separator = ',';
    // The bytes that end an unquoted field.
    std::array<bool, 256> ends_bare{};
    Position position;
    Position field_end;  // the end of the last field read, before its separator or line end
    std::vector<SourceError> errors;
};

SourceError errorAt(const Reader& reader, const Position& place, std::string message) {
    const std::string_view line = reader.text.substr(place.line_start);
    return SourceError{place.line, columnOf(line, place.at - place.line_start), std::move(message)};
}

// Whether the reading goes on after this error.
bool addError(Reader& reader, const Position& place, std::string message) {
    reader.errors.push_back(errorAt(reader, place, std::move(message)));
    if (reader.errors.size() < kMostErrors) {
        return true;
    }
    reader.errors.push_back(errorAt(reader, place, "too many errors; reading stops here"));
    return false;
}

void startLine(Position& position, std::size_t at) {
    ++position.line;
    position.line_start = at;
    position.at = at;
}

// After a field: the separator, the line's end or the text's end.
FieldEnd endOfField(Reader& reader) {
    Position& position = reader.position;
    const std::string_view text = reader.text;
    reader.field_end = position;
    if (position.at == text.size()) {
        return FieldEnd::row;
    }
    const char c = text[position.at];
    if (c == reader.separator) {
        ++position.at;
        return FieldEnd::next_field;
    }
    if (c == '\n') {
        startLine(position, position.at + 1);
        return FieldEnd::row;
    }
    if (c == '\r' && position.at + 1 < text.size() && text[position.at + 1] == '\n') {
        startLine(position, position.at + 2);
        return FieldEnd::row;
    }
    return FieldEnd::error;
}

// Reads a quoted field, its quotes undoubled into `copy` when it has doubled ones.
FieldEnd readQuoted(Reader& reader, Field& field, std::string& copy) {
    Position& position = reader.position;
    const std::string_view text = reader.text;
    const std::size_t first = position.at + 1;
    position.at = first;
    bool doubled = false;
    // A byte at a time rather than memchr: quoted fields are mostly short, and their line feeds
    // must be counted on the way.
    std::size_t at = first;
    while (true) {
        unsigned char bits = 0;
        while (at < text.size() && text[at] != '"') {
            const auto byte = static_cast<unsigned char>(text[at]);
            bits |= byte;
            if (byte == '\n' || byte == '\r') {
                field.line_break = true;
                if (byte == '\n') {
                    ++position.line;
                    position.line_start = at + 1;
                }
            }
            ++at;
        }
        field.beyond_ascii = field.beyond_ascii || bits >= 0x80;
        if (at == text.size()) {
            addError(reader, field.start, "a quoted field that is never closed");
            return FieldEnd::stop;
        }
        ++at;
        if (at < text.size() && text[at] == '"') {
            doubled = true;
            ++at;
            continue;
        }
        break;
    }
    position.at = at;
    field.value = text.substr(first, position.at - 1 - first);
    if (doubled) {
        copy.clear();
        for (std::size_t k = 0; k < field.value.size(); ++k) {
            copy += field.value[k];
            if (field.value[k] == '"') {
                ++k;  // the second quote of the pair
            }
        }
        field.value = copy;
        field.copied = true;
    }
    const FieldEnd end = endOfField(reader);
    if (end == FieldEnd::error) {
        return addError(reader, position,
                        "text after the closing quote of a field (a quote inside a quoted field "
                        "is written twice)")
                   ? FieldEnd::error
                   : FieldEnd::stop;
    }
    return end;
}

FieldEnd readBare(Reader& reader, Field& field) {
    Position& position = reader.position;
    const std::string_view text = reader.text;
    std::size_t at = position.at;
    unsigned char bits = 0;
    while (at < text.size() && !reader.ends_bare[static_cast<unsigned char>(text[at])]) {
        bits |= static_cast<unsigned char>(text[at]);
        ++at;
    }
    field.beyond_ascii = bits >= 0x80;
    field.value = text.substr(position.at, at - position.at);
    position.at = at;
    const FieldEnd end = endOfField(reader);
    if (end == FieldEnd::error) {
        return addError(reader, position,
                        "a carriage return without a line feed (a line ends with a line feed, or "
                        "a carriage return and a line feed)")
                   ? FieldEnd::error
                   : FieldEnd::stop;
    }
    return end;
}

// Reads one row's fields, giving each one, its index from 0, to `take`. The row's end, or
// error once the rest of the line has been passed over, or stop.
template <typename Take>
FieldEnd readRow(Reader& reader, std::string& copy, Take take) {
    for (std::size_t index = 0;; ++index) {
        Field field;
        field.start = reader.position;
        FieldEnd end;
        if (reader.position.at < reader.text.size() && reader.text[reader.position.at] == '"') {
            end = readQuoted(reader, field, copy);
        } else {
            end = readBare(reader, field);
        }
        if (end == FieldEnd::error) {
            // The row's fields can no longer be told apart: the reading goes on at the next line.
            const std::string_view text = reader.text;
            const std::size_t feed = text.find('\n', reader.position.at);
            if (feed == std::string_view::npos) {
                reader.position.at = text.size();
            } else {
                startLine(reader.position, feed + 1);
            }
            return FieldEnd::error;
        }
        if (end == FieldEnd::stop) {
            return end;
        }
        take(index, field);
        if (end == FieldEnd::row) {
            return end;
        }
    }
}

// Whether the next line is empty; if so, passes it.
bool passEmptyLine(Reader& reader) {
    const std::string_view rest = reader.text.substr(reader.position.at);
    if (rest.starts_with('\n')) {
        startLine(reader.position, reader.position.at + 1);
        return true;
    }
    if (rest.starts_with("\r\n")) {
        startLine(reader.position, reader.position.at + 2);
        return true;
    }
    return false;
}

std::string quotedWord(std::string_view word) {
    return "\"" + std::string(word) + "\"";
}

// The index from 0 of the column that `word` names: a number from 1, or a name in the header.
// Empty: `default_index`.
std::optional<std::size_t> columnIndex(Reader& reader, std::string_view word,
                                       std::size_t default_index,
                                       const std::optional<std::vector<std::string>>& header,
                                       const Position& header_place) {
    if (word.empty()) {
        return default_index;
    }
    if (word.find_first_not_of("0123456789") == std::string_view::npos) {
        std::size_t number = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
        if (error != std::errc{} || number == 0) {
            addError(reader, header_place,
                     "no column " + std::string(word) + ": columns are numbered from 1");
            return std::nullopt;
        }
        return number - 1;
    }
    if (!header) {
        addError(reader, header_place,
                 "the column " + quotedWord(word) +
                     " is named, but the file is read without a header row to name it");
        return std::nullopt;
    }
    std::optional<std::size_t> found;
    for (std::size_t k = 0; k < header->size(); ++k) {
        if ((*header)[k] != word) {
            continue;
        }
        if (found) {
            addError(reader, header_place,
                     "the header names two columns " + quotedWord(word) + ": columns " +
                         std::to_string(*found + 1) + " and " + std::to_string(k + 1));
            return std::nullopt;
        }
        found = k;
    }
    if (!found) {
        std::string columns;
        for (const std::string& name : *header) {
            columns += (columns.empty() ? "" : ", ") + quotedWord(name);
        }
        addError(
            reader, header_place,
            "no column " + quotedWord(word) + " in the header row (its columns: " + columns + ")");
    }
    return found;
}

// The edge's end in `field`, or nothing once its error is added.
bool checkName(Reader& reader, const Field& field, std::size_t index) {
    // What nameProblem says, without going over a good name's bytes again.
    if (!field.value.empty() && !field.line_break &&
        (!field.beyond_ascii || isValidUtf8(field.value))) {
        return true;
    }
    const std::optional<std::string> problem = nameProblem(field.value);
    LOOPFINDER_ASSERT(problem.has_value());
    Position place = field.start;
    const std::string column = " (column " + std::to_string(index + 1) + ")";
    std::string message = *problem + column;
    const std::size_t invalid = firstInvalidUtf8Byte(field.value);
    if (!field.value.empty() && field.value.find_first_of("\r\n") == std::string_view::npos &&
        invalid < field.value.size()) {
        // Within one line: the byte itself, unless the field is a copy.
        if (!field.copied) {
            place.at = static_cast<std::size_t>(field.value.data() - reader.text.data()) + invalid;
        }
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X",
                      static_cast<unsigned char>(field.value[invalid]));
        message = std::string("invalid UTF-8 byte ") + byte + column;
    }
    addError(reader, place, std::move(message));
    return false;
}

}  // namespace

std::vector<SourceError> forEachCsvEdge(std::string_view text, const CsvOptions& options,
                                        const CsvEdgeTaker& take_edge) {
    Reader reader;
    reader.text = text;
    reader.separator = options.separator;
    reader.ends_bare[static_cast<unsigned char>(options.separator)] = true;
    reader.ends_bare['\n'] = true;
    reader.ends_bare['\r'] = true;
    if (text.starts_with(kByteOrderMark)) {
        reader.position.at = kByteOrderMark.size();
        reader.position.line_start = kByteOrderMark.size();
    }
    std::string copy;
    while (passEmptyLine(reader)) {
    }
    const Position header_place = reader.position;
    std::optional<std::vector<std::string>> header;
    if (options.header && reader.position.at < text.size()) {
        header.emplace();
        const FieldEnd end = readRow(reader, copy, [&](std::size_t, const Field& field) {
            header->emplace_back(field.value);
        });
        if (end == FieldEnd::stop || end == FieldEnd::error) {
            return std::move(reader.errors);
        }
    }
    const std::optional<std::size_t> from =
        columnIndex(reader, options.from, 0, header, header_place);
    const std::optional<std::size_t> to = columnIndex(reader, options.to, 1, header, header_place);
    if (!from || !to) {
        return std::move(reader.errors);
    }
    if (*from == *to) {
        addError(reader, header_place,
                 "the edge's two ends are the same column, " + std::to_string(*from + 1));
        return std::move(reader.errors);
    }
    const std::size_t columns_needed = std::max(*from, *to) + 1;
    // Copies of the two names for fields with doubled quotes; `copy` takes the other columns'.
    std::string from_copy;
    std::string to_copy;
    while (reader.position.at < text.size()) {
        if (passEmptyLine(reader)) {
            continue;
        }
        const std::size_t row_line = reader.position.line;
        Field from_field;
        Field to_field;
        std::string_view first_value;
        std::size_t columns = 0;
        const FieldEnd end = readRow(reader, copy, [&](std::size_t index, const Field& field) {
            if (index == *from || index == *to) {
                Field& kept = index == *from ? from_field : to_field;
                kept = field;
                if (field.copied) {
                    std::string& own = index == *from ? from_copy : to_copy;
                    own = field.value;
                    kept.value = own;
                }
            }
            if (index == 0) {
                first_value = field.value;
            }
            columns = index + 1;
        });
        if (end == FieldEnd::stop) {
            break;
        }
        if (end == FieldEnd::error) {
            continue;
        }
        if (columns < columns_needed) {
            // Where the missing field would start: the end of the row.
            const Position place = reader.field_end;
            std::string message = "a row of " + std::to_string(columns) +
                                  (columns == 1 ? " column" : " columns") +
                                  ", but the edge's columns are " + std::to_string(*from + 1) +
                                  " and " + std::to_string(*to + 1);
            const char other = options.separator == ',' ? '\t' : ',';
            if (columns == 1 && first_value.find(other) != std::string_view::npos) {
                message += other == '\t' ? " (is the file separated by tabs? TSV)"
                                         : " (is the file separated by commas? CSV)";
            }
            if (!addError(reader, place, std::move(message))) {
                break;
            }
            continue;
        }
        const bool from_ok = checkName(reader, from_field, *from);
        const bool to_ok = from_ok ? checkName(reader, to_field, *to) : false;
        if (reader.errors.size() > kMostErrors) {
            break;
        }
        if (from_ok && to_ok && reader.errors.empty()) {
            take_edge(from_field.value, to_field.value, row_line);
        }
    }
    return std::move(reader.errors);
}

std::vector<SourceError> readCsvGraph(std::string_view text, const CsvOptions& options,
                                      NamedGraph& graph) {
    EdgeIntake intake;
    startIntake(intake, graph);
    std::vector<SourceError> errors = forEachCsvEdge(
        text, options, [&intake](std::string_view from, std::string_view to, std::size_t line) {
            takeEdge(intake, from, to, line);
        });
    finishIntake(intake);
    return errors;
}

}  // namespace loopfinder::names
