#include "graph_input/data_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <source_location>
#include <vector>

#include "common/fatal_stop.h"
#include "graph_input/number_parse.h"
#include "graph_input/utf8_check.h"

namespace loopfinder {

namespace {

// Stands in for a file that cannot be read; it holds neither ':' nor ',', so it parses to
// nothing.
constexpr std::string_view kUnreadableText = "not ok";

// Buffer size for files whose size fstat cannot tell (pipes, character devices).
constexpr std::size_t kUnsizedReadChunk = 64 * 1024;

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// A big file fills its buffer in one sweep; with 2 MiB pages that costs a few dozen page
// faults instead of one per 4 KiB. Only a hint: without transparent huge pages nothing changes.
void adviseHugePages(char* buffer, std::size_t size) {
    constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
    const auto begin =
        (reinterpret_cast<std::uintptr_t>(buffer) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(buffer) + size) & ~(kHugePage - 1);
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

std::optional<std::string> readWholeFile(const std::string& file_path) {
    if (file_path.find('\0') != std::string::npos) {
        return std::nullopt;  // no file has such a name; c_str() would name another one
    }
    const FileDescriptor file(::open(file_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    // One byte beyond the size fstat reports lets the read that meets the end of file land
    // in the buffer without growing it first.
    const bool sized = S_ISREG(info.st_mode) && info.st_size > 0;
    const std::size_t capacity =
        sized ? static_cast<std::size_t>(info.st_size) + 1 : kUnsizedReadChunk;
    std::string content;
    content.reserve(capacity);
    adviseHugePages(content.data(), capacity);
    content.resize(capacity);
    std::size_t used = 0;
    for (;;) {
        if (used == content.size()) {
            content.resize(content.size() * 2);  // grew since fstat, or unsized
        }
        const ssize_t got = ::read(file.get(), content.data() + used, content.size() - used);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        used += static_cast<std::size_t>(got);
    }
    content.resize(used);
    return content;
}

[[noreturn, gnu::cold, gnu::noinline]] void stopOnBadNumber(NumberError error,
                                                            std::source_location where) {
    std::string message = "expected a number, found an error: ";
    message += numberErrorText(error);
    fatalStop(message, where);
}

// A bad number stops the run at the position of the caller, so each call site below tells
// which kind of piece was bad.
inline NodeId expectNumber(std::string_view piece,
                           std::source_location where = std::source_location::current()) {
    const ParsedNumber parsed = parseNumber(piece);
    if (!parsed.ok) [[unlikely]] {
        stopOnBadNumber(parsed.error, where);
    }
    return parsed.value;
}

// Where each piece of an id list ends: the positions of its separators, then its own end.
// Reused from line to line, so that a large file costs no allocation for it.
using PieceEnds = std::vector<const char*>;

// The high bit of every zero byte of `word`, and of no other; no carry crosses a byte.
std::uint64_t zeroBytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
    constexpr std::uint64_t kHigh = 0x8080808080808080;
    return ~(((word & kLow7) + kLow7) | word) & kHigh;
}

// Fills `ends` for the id list that starts at `list` and runs to the first `terminator` or
// to `line_end`, and returns where it ends. Separators and terminator are found eight bytes
// at a time, in one sweep, so that finding the next piece never waits for the reading of the
// one before. Bytes from `line_end` up to `readable_end` may be loaded but never count.
const char* findPieceEnds(const char* list, const char* line_end, const char* readable_end,
                          char separator, char terminator, PieceEnds& ends) {
    ends.clear();
    const char* at = list;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kEveryByte = 0x0101010101010101;
        const std::uint64_t separators = kEveryByte * static_cast<unsigned char>(separator);
        const std::uint64_t terminators = kEveryByte * static_cast<unsigned char>(terminator);
        for (; at < line_end && readable_end - at >= 8; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, at, sizeof word);
            std::uint64_t matches = zeroBytes(word ^ separators);
            std::uint64_t stops = zeroBytes(word ^ terminators);
            if (line_end - at < 8) {
                stops |= std::uint64_t{0x80} << (8 * (line_end - at));
            }
            if (stops != 0) {
                // Only the separators before the first stop count.
                matches &= (stops & (0 - stops)) - 1;
            }
            for (; matches != 0; matches &= matches - 1) {
                ends.push_back(at + std::countr_zero(matches) / 8);
            }
            if (stops != 0) {
                ends.push_back(at + std::countr_zero(stops) / 8);
                return ends.back();
            }
        }
    }
    for (; at < line_end && *at != terminator; ++at) {
        if (*at == separator) {
            ends.push_back(at);
        }
    }
    ends.push_back(at);
    return at;
}

// Reads the comma-separated list at `list` into `ids`, left to right, up to the first ':' or
// `line_end`; k commas give k + 1 pieces, empty ones included. Short plain pieces take the
// quick path; any other goes to `parse`, which gives its value or stops the run at the
// caller's own position.
template <typename Parse>
void readIdList(const char* list, const char* line_end, const char* readable_end, PieceEnds& ends,
                std::vector<NodeId>& ids, Parse&& parse) {
    findPieceEnds(list, line_end, readable_end, ',', ':', ends);
    ids.resize(ends.size());
    const char* piece = list;
    for (std::size_t k = 0; k < ends.size(); ++k) {
        const auto length = static_cast<std::size_t>(ends[k] - piece);
        if (!readShortNumber(piece, length, readable_end, ids[k])) {
            ids[k] = parse(std::string_view(piece, length));
        }
        piece = ends[k] + 1;
    }
}

// A node line whose first colon is at `first_colon`; without a colon, the whole line is the
// id and the neighbour list is one empty piece. The list ends at a second colon, if any.
Node parseNodeLine(std::string_view line, std::size_t first_colon, const char* readable_end,
                   PieceEnds& ends) {
    const std::string_view id = line.substr(0, first_colon);
    const char* const line_end = line.data() + line.size();
    Node node;
    if (!readShortNumber(id.data(), id.size(), readable_end, node.id)) {
        node.id = expectNumber(id);
    }
    const char* const list = first_colon < line.size() ? line.data() + first_colon + 1 : line_end;
    readIdList(list, line_end, readable_end, ends, node.neighbors,
               [](std::string_view piece) { return expectNumber(piece); });
    return node;
}

// A chain line holds no colon, so its list runs to the line's end.
Chain parseChainLine(std::string_view line, const char* readable_end, PieceEnds& ends) {
    Chain chain;
    readIdList(line.data(), line.data() + line.size(), readable_end, ends, chain,
               [](std::string_view piece) { return expectNumber(piece); });
    return chain;
}

}  // namespace

std::string readFileString(const std::string& file_path) {
    std::optional<std::string> content = readWholeFile(file_path);
    if (!content || !isValidUtf8(*content)) {
        return std::string(kUnreadableText);
    }
    return std::move(*content);
}

Node extractNodeFromData(std::string_view dataBlob) {
    PieceEnds ends;
    return parseNodeLine(dataBlob, dataBlob.find(':'), dataBlob.data() + dataBlob.size(), ends);
}

Chain extractPathFromData(std::string_view dataBlob) {
    PieceEnds ends;
    return parseChainLine(dataBlob, dataBlob.data() + dataBlob.size(), ends);
}

std::pair<NodeList, Chain> extractListDataFromText(std::string_view text) {
    const char* const text_end = text.data() + text.size();
    NodeList nodes;
    Chain chain;
    PieceEnds ends;
    // Lines are a hundred bytes or so; memchr finds their ends faster than a byte loop.
    for (;;) {
        const std::size_t line_end = text.find('\n');
        const std::string_view line = text.substr(0, line_end);
        if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
            nodes.push_back(parseNodeLine(line, colon, text_end, ends));
        } else if (line.find(',') != std::string_view::npos) {
            chain = parseChainLine(line, text_end, ends);
        }
        if (line_end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(line_end + 1);
    }
    return {std::move(nodes), std::move(chain)};
}

std::pair<NodeList, Chain> extractListData(const std::string& file_path) {
    const std::string text = readFileString(file_path);
    return extractListDataFromText(text);
}

}  // namespace loopfinder
