#include "graph_input/data_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <source_location>
#include <utility>
#include <vector>

#include "common/bits.h"
#include "common/fatal_stop.h"
#include "common/fd_write.h"
#include "common/invariant.h"
#include "graph_input/clean_lines.h"
#include "graph_input/data_error_text.h"
#include "graph_input/line_marks.h"
#include "graph_input/line_pieces.h"
#include "graph_input/node_list_room.h"
#include "graph_input/number_parse.h"
#include "graph_input/posix_file.h"
#include "graph_input/read_window.h"
#include "graph_input/utf8_check.h"

namespace loopfinder {

namespace {

// The value of `piece`; or none, when it does not parse, and then it is kept as the failure with
// the position of the parse that met it. Each call site below is a kind of piece. The stop line
// names that position, this file included, so the line parsers that call this stay here.
[[gnu::noinline]] std::optional<NodeId> readNumber(
    std::string_view piece, PieceKind kind, std::optional<NumberFailure>& failure,
    std::source_location where = std::source_location::current()) {
    const ParsedNumber parsed = parseNumber(piece);
    if (!parsed.ok) [[unlikely]] {
        failure = NumberFailure{parsed.error, where, kind, piece, {}, {}};
        return std::nullopt;
    }
    return parsed.value;
}

// The stop for a bad number; when the number came from the file at `path`, with a last line
// that says where in the file it is and what is wrong with it.
[[noreturn]] void stopOnBadNumber(const NumberFailure& failure, std::string_view path = {}) {
    std::string message = "expected a number, found an error: ";
    message += numberErrorText(failure.error);
    if (path.empty() || failure.description.empty()) {
        fatalStop(message, failure.where);
    }
    fatalStopWithNote(message, badNumberNote(path, failure), failure.where);
}

// Everything the lines read so far have given, and scratch space that is reused from window to
// window so that a large file costs no allocation per line. The run of lines at hand starts at
// `run_begin`, `run_offset` bytes into the text: that is all it takes to place a bad number.
struct ListReader {
    NodeList nodes;
    Chain chain;
    LineMarks marks;
    std::vector<NodeId> neighbours;  // of the node line at hand, before they go into the list
    std::vector<NodeId> clean_ids;   // scratch of the quick reader of clean lines
    std::optional<NumberFailure> failure;
    const char* run_begin = nullptr;
    std::size_t run_offset = 0;
};

// One line of a marked window, as positions in it: where it starts and ends, and its first colon
// (its end when it has none).
struct MarkedLine {
    ReadWindow window;
    const LineMarks* marks = nullptr;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t colon = 0;
};

// Appends the comma-separated list from `from` to `to` of `line` to `ids`, left to right; k
// commas give k + 1 pieces, empty ones included. Short clean pieces take the quick path; any
// other goes to `parse`, which reads it by the full rule or keeps it as the failure and gives
// nothing, which ends the list there. Pieces are loaded in words up to the window's readable end.
template <typename Parse>
bool readIdList(const MarkedLine& line, std::size_t from, std::size_t to, std::vector<NodeId>& ids,
                Parse&& parse) {
    // Room for every piece at once, one more than the commas; then the commas are taken from the
    // marks one after the other, a word at a time.
    const std::uint64_t* const commas = line.marks->commas.data();
    const std::size_t first = ids.size();
    ids.resize(first + 1 + countBitsInRange(commas, from, to));
    NodeId* out = ids.data() + first;
    std::size_t word = wordIndex(from);
    std::uint64_t bits = from < to ? commas[word] & bitsFrom(bitIndex(from)) : 0;
    for (;; ++out) {
        while (bits == 0 && (word + 1) * 64 < to) {
            bits = commas[++word];
        }
        const std::size_t end = std::min(bits == 0 ? to : word * 64 + lowestBitOffset(bits), to);
        bits &= bits - 1;
        LOOPFINDER_ASSERT(out < ids.data() + ids.size());  // the commas counted are all met
        const char* const piece = line.window.at(from);
        const std::size_t length = end - from;
        if (!readShortNumber(piece, length, line.window.readable_end, *out)) {
            const std::optional<NodeId> parsed = parse(std::string_view(piece, length));
            if (!parsed) {
                return false;
            }
            *out = *parsed;
        }
        if (end == to) {
            return true;
        }
        from = end + 1;
    }
}

// The id of a node line: the piece before its first colon.
bool readNodeId(const MarkedLine& line, NodeId& id, std::optional<NumberFailure>& failure) {
    const std::string_view piece(line.window.at(line.begin), line.colon - line.begin);
    if (readShortNumber(piece.data(), piece.size(), line.window.readable_end, id)) {
        return true;
    }
    const std::optional<NodeId> parsed = readNumber(piece, PieceKind::NodeId, failure);
    id = parsed.value_or(0);
    return parsed.has_value();
}

// The neighbour list of a node line, appended to `ids`: from its first colon to its second
// colon or its end. Without a colon it is one empty piece.
bool readNeighbours(const MarkedLine& line, std::vector<NodeId>& ids,
                    std::optional<NumberFailure>& failure) {
    const std::size_t from = line.colon < line.end ? line.colon + 1 : line.end;
    const std::size_t to = nextMark(line.marks->colons, from, line.end);
    return readIdList(line, from, to, ids, [&failure](std::string_view piece) {
        return readNumber(piece, PieceKind::Neighbour, failure);
    });
}

// A chain line holds no colon, so its list runs to the line's end. Its ids replace those of the
// chain line before it, if any.
bool readChain(const MarkedLine& line, Chain& chain, std::optional<NumberFailure>& failure) {
    chain.clear();
    return readIdList(line, line.begin, line.end, chain,  // the whole line is the list
                      [&failure](std::string_view piece) {
                          return readNumber(piece, PieceKind::ChainId, failure);
                      });
}

// A node line's record goes into the node list's flat arrays once the whole line has parsed.
bool readNodeLine(ListReader& reader, const MarkedLine& line) {
    NodeId id = 0;
    reader.neighbours.clear();
    if (!readNodeId(line, id, reader.failure) ||
        !readNeighbours(line, reader.neighbours, reader.failure)) {
        return false;
    }
    reader.nodes.append(id, reader.neighbours.data(), reader.neighbours.size());
    return true;
}

// Where the bad number just met in `line` is, and what is wrong with it, found while the line
// is at hand; its line number is counted only once the whole text has been read.
[[gnu::noinline, gnu::cold]] void placeFailure(ListReader& reader, const MarkedLine& line) {
    NumberFailure& failure = *reader.failure;
    const std::string_view text(line.window.at(line.begin), line.end - line.begin);
    const auto from = static_cast<std::size_t>(failure.piece.data() - text.data());
    failure.place.offset =
        reader.run_offset + static_cast<std::size_t>(text.data() - reader.run_begin) + from;
    failure.place.column = countUtf8Characters(text.substr(0, from)) + 1;
    failure.description =
        describeBadNumber(failure.kind, failure.error, text, from, failure.piece.size());
    failure.piece = {};
}

// Reads the lines of `window`, which ends where a line ends, until the first bad number.
bool readWindow(ListReader& reader, ReadWindow window) {
    markWindow(window.lines, reader.marks);
    MarkedLine line{window, &reader.marks, 0, 0, 0};
    for (;;) {
        line.end = nextMark(reader.marks.feeds, line.begin, window.size());
        line.colon = nextMark(reader.marks.colons, line.begin, line.end);
        if (line.colon < line.end) {
            if (!readNodeLine(reader, line)) {
                placeFailure(reader, line);
                return false;
            }
        } else if (nextMark(reader.marks.commas, line.begin, line.end) < line.end) {
            if (!readChain(line, reader.chain, reader.failure)) {
                placeFailure(reader, line);
                return false;
            }
        }
        if (line.end == window.size()) {
            return true;
        }
        line.begin = line.end + 1;
    }
}

// Reads the lines of `text` until the first bad number, in windows of whole lines small enough
// for their marks to stay in the cache.
void readLines(ListReader& reader, ReadWindow text) {
    constexpr std::size_t kWindow = 32 * 1024;
    for (;;) {
        std::size_t cut = text.size();
        if (text.size() > kWindow) {
            cut = text.lines.rfind('\n', kWindow);
            if (cut == std::string_view::npos) {
                cut = std::min(text.lines.find('\n', kWindow), text.size());
            }
        }
        if (!readWindow(reader, text.part(0, cut))) {
            return;
        }
        if (cut == text.size()) {
            return;
        }
        text = text.part(cut + 1);
    }
}

// Reads the run of whole lines `lines`, `offset` bytes into the text, until the first bad number,
// and checks the whole run as UTF-8; gives its first byte that is not. Clean lines, nearly all
// of a data file, are read by the quick reader, which needs no marks and no UTF-8 check: a
// clean line is ASCII. Any other line is checked and marked, and read by the lines above, which
// also place a bad number in it. After a bad number the rest is only checked: it
// decides between the stop and an unreadable file. A text known to be UTF-8 skips the check.
enum class Utf8Check { Made, Skipped };
constexpr std::size_t kMarkedRun = 16 * 1024;
std::optional<UnreadableData> readRun(ListReader& reader, ReadWindow window, std::size_t offset,
                                      Utf8Check check = Utf8Check::Made) {
    const std::string_view lines = window.lines;
    std::size_t at = 0;
    while (!reader.failure) {
        at += readCleanLines(window.part(at), {reader.nodes, reader.chain, reader.clean_ids});
        if (at == lines.size()) {
            return std::nullopt;
        }
        // A line that is not clean seldom comes alone (a file may have a space or a second
        // colon on every line), so the marked lines take the lines after it too, up to
        // kMarkedRun bytes on: such a file is read as fast as by the marked lines alone.
        std::size_t end = std::min(lines.find('\n', at), lines.size());
        if (at + kMarkedRun >= lines.size()) {
            end = lines.size();
        } else if (end < at + kMarkedRun) {
            end = lines.rfind('\n', at + kMarkedRun);
        }
        const std::string_view marked = lines.substr(at, end - at);
        if (check == Utf8Check::Made && !isValidUtf8(marked)) {
            return notUtf8(lines.substr(at), offset + at);
        }
        reader.run_begin = marked.data();
        reader.run_offset = offset + at;
        readLines(reader, window.part(at, end - at));
        if (end == lines.size()) {
            return std::nullopt;
        }
        at = end + 1;
    }
    const std::string_view rest = lines.substr(at);
    if (check == Utf8Check::Made && !isValidUtf8(rest)) {
        return notUtf8(rest, offset + at);
    }
    return std::nullopt;
}

// The size of a piece read from the data file.
constexpr std::size_t kReadPiece = 256 * 1024;

// Gives `place` its line from the number of line feeds before it, which `count_feeds(offset)`
// finds by reading the text again from its start; none leaves the line uncounted.
template <typename CountFeeds>
void countLine(TextPlace& place, CountFeeds&& count_feeds) {
    if (const std::optional<std::size_t> feeds = count_feeds(place.offset)) {
        place.line = *feeds + 1;
    }
}

template <typename Read, typename CountFeeds>
DataFileLists readData(Read&& read, CountFeeds&& count_feeds, std::size_t piece_size,
                       std::size_t size_hint) {
    ListReader reader;
    reserveForText(reader.nodes, size_hint);
    std::optional<UnreadableData> unreadable = readLinesInPieces(
        read, piece_size, size_hint,
        [&reader](ReadWindow lines, std::size_t offset) { return readRun(reader, lines, offset); });
    if (unreadable) {
        if (unreadable->os_error == 0) {
            countLine(unreadable->place, count_feeds);
        }
        return {{}, {}, std::nullopt, unreadable};
    }
    if (reader.failure) {
        countLine(reader.failure->place, count_feeds);
    }
    // A chain line takes exactly its room, but a later, shorter one keeps that of the longest;
    // the rest of the run is better off without it.
    reader.chain.shrink_to_fit();
    // Moved in one by one rather than by a braced list, where g++ 12 can destroy the lists
    // twice when copying the failure after them is refused (doc/architecture.md).
    DataFileLists lists;
    lists.nodes = std::move(reader.nodes);
    lists.chain = std::move(reader.chain);
    lists.failure = std::move(reader.failure);
    return lists;
}

DataFileLists readDataFile(const std::string& file_path) {
    std::size_t size = 0;
    int error = 0;
    const std::optional<FileDescriptor> file = openForReading(file_path, size, error);
    if (!file) {
        return {{}, {}, std::nullopt, UnreadableData{error, {}, 0}};
    }
    return readData(
        [&file](char* into, std::size_t room) -> std::ptrdiff_t {
            return readRetrying(file->get(), into, room);
        },
        [&file](std::size_t offset) { return countLineFeeds(file->get(), offset); }, kReadPiece,
        size);
}

// A single line, marked on its own.
MarkedLine markLine(std::string_view line, LineMarks& marks) {
    markWindow(line, marks);
    return {ReadWindow(line), &marks, 0, line.size(), nextMark(marks.colons, 0, line.size())};
}

}  // namespace

Node extractNodeFromData(std::string_view dataBlob) {
    LineMarks marks;
    const MarkedLine line = markLine(dataBlob, marks);
    std::optional<NumberFailure> failure;
    Node node;
    if (!readNodeId(line, node.id, failure) || !readNeighbours(line, node.neighbors, failure)) {
        stopOnBadNumber(*failure);
    }
    return node;
}

Chain extractPathFromData(std::string_view dataBlob) {
    LineMarks marks;
    const MarkedLine line = markLine(dataBlob, marks);
    std::optional<NumberFailure> failure;
    Chain chain;
    if (!readChain(line, chain, failure)) {
        stopOnBadNumber(*failure);
    }
    return chain;
}

std::pair<NodeList, Chain> extractListDataFromText(std::string_view text) {
    ListReader reader;
    reserveForText(reader.nodes, text.size());
    readRun(reader, ReadWindow(text), 0, Utf8Check::Skipped);
    if (reader.failure) {
        stopOnBadNumber(*reader.failure);
    }
    return {std::move(reader.nodes), std::move(reader.chain)};
}

DataFileLists readDataPieces(std::string_view bytes, std::size_t piece_size) {
    const std::string_view text = bytes;
    return readData(
        [&bytes, piece_size](char* into, std::size_t room) -> std::ptrdiff_t {
            const std::size_t size =
                std::min({room, std::max<std::size_t>(piece_size, 1), bytes.size()});
            std::memcpy(into, bytes.data(), size);
            bytes.remove_prefix(size);
            return static_cast<std::ptrdiff_t>(size);
        },
        [text](std::size_t offset) -> std::optional<std::size_t> {
            return static_cast<std::size_t>(
                std::count(text.begin(), text.begin() + std::min(offset, text.size()), '\n'));
        },
        piece_size, bytes.size());
}

std::pair<NodeList, Chain> extractListData(const std::string& file_path) {
    DataFileLists lists = readDataFile(file_path);
    if (lists.unreadable) {
        // The run goes on as with an empty file; if even this line cannot be written, there is
        // nowhere left to say so.
        const std::string warning = unreadableDataWarning(file_path, *lists.unreadable);
        writeAll(STDERR_FILENO, warning.data(), warning.size());
    }
    if (lists.failure) {
        stopOnBadNumber(*lists.failure, file_path);
    }
    return {std::move(lists.nodes), std::move(lists.chain)};
}

}  // namespace loopfinder
