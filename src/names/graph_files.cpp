#include "names/graph_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/decimal_text.h"
#include "common/invariant.h"
#include "common/uninitialized_allocator.h"

namespace loopfinder::names {
namespace {

constexpr std::size_t kPiece = 1 << 20;
// Room past a piece's end for one more id and its comma, so that an id is written unchecked.
constexpr std::size_t kSlack = kMaxDecimalDigits + 2;

// A piece being filled; handed on once it holds kPiece bytes or more.
struct Piece {
    std::vector<char, UninitializedAllocator<char>> bytes;
    char* out = nullptr;
    const TakePiece* take = nullptr;
    bool stopped = false;
};

void startPieces(Piece& piece, const TakePiece& take) {
    piece.bytes.resize(kPiece + kSlack);
    piece.out = piece.bytes.data();
    piece.take = &take;
}

// Hands on what the piece holds.
void handOn(Piece& piece) {
    const std::string_view held(piece.bytes.data(),
                                static_cast<std::size_t>(piece.out - piece.bytes.data()));
    if (!piece.stopped && !held.empty() && !(*piece.take)(held)) {
        piece.stopped = true;
    }
    piece.out = piece.bytes.data();
}

// Hands the piece on once full; whether the writing goes on.
bool goOn(Piece& piece) {
    if (piece.out >= piece.bytes.data() + kPiece) {
        handOn(piece);
    }
    return !piece.stopped;
}

// Appends text of any length.
void appendText(Piece& piece, std::string_view text) {
    while (!text.empty() && goOn(piece)) {
        const std::size_t room = kPiece - static_cast<std::size_t>(piece.out - piece.bytes.data());
        const std::size_t part = std::min(room, text.size());
        std::memcpy(piece.out, text.data(), part);
        piece.out += part;
        text.remove_prefix(part);
    }
}

// Appends ids (one at least) separated by commas, then a line feed.
void appendIds(Piece& piece, std::span<const std::uint64_t> ids) {
    for (std::size_t k = 0; k < ids.size(); ++k) {
        if (!goOn(piece)) {
            return;
        }
        piece.out = writeDecimal(piece.out, ids[k]);
        *piece.out++ = ',';
    }
    piece.out[-1] = '\n';
}

bool finish(Piece& piece) {
    handOn(piece);
    return !piece.stopped;
}

}  // namespace

bool writeDataText(const NamedGraph& graph, std::span<const std::uint64_t> chain,
                   const TakePiece& take) {
    Piece piece;
    startPieces(piece, take);
    appendText(piece, kDataTitle);
    appendText(piece, "\n");
    for (std::uint64_t id = 1; id <= nodeCount(graph) && goOn(piece); ++id) {
        const std::span<const std::uint64_t> successors = successorsOf(graph, id);
        if (!successors.empty()) {
            piece.out = writeDecimal(piece.out, id);
            *piece.out++ = ':';
            appendIds(piece, successors);
        }
    }
    if (chain.size() >= 2) {
        appendIds(piece, chain);
    }
    return finish(piece);
}

namespace {

// The lines of names.txt below its header, one per node: its id, a tab and its name.
bool writeNameLines(const NamedGraph& graph, const TakePiece& take) {
    Piece piece;
    startPieces(piece, take);
    for (std::uint64_t id = 1; id <= nodeCount(graph) && goOn(piece); ++id) {
        // Every reader refuses a name that would not stay one line (nameProblem, scanName).
        const std::string_view name = nameOf(graph, id);
        LOOPFINDER_ASSERT(!name.empty() && name.find_first_of("\n\r") == std::string_view::npos);
        piece.out = writeDecimal(piece.out, id);
        *piece.out++ = '\t';
        appendText(piece, name);
        appendText(piece, "\n");
    }
    return finish(piece);
}

}  // namespace

bool writeNamesText(const NamedGraph& graph, const DataDigest& data_digest, const TakePiece& take) {
    // The header holds the digest of the lines below it, so they are made twice: once for the
    // digest, once to be written. Making them costs little beside writing them.
    NamesHeader header;
    header.data = data_digest;
    writeNameLines(graph, [&header](std::string_view piece) {
        addToDigest(header.names, piece);
        return true;
    });
    return take(namesHeader(header) + "\n") && writeNameLines(graph, take);
}

std::string dataFileText(const NamedGraph& graph, std::span<const std::uint64_t> chain) {
    std::string text;
    writeDataText(graph, chain, [&text](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

std::string namesFileText(const NamedGraph& graph, const DataDigest& data_digest) {
    std::string text;
    writeNamesText(graph, data_digest, [&text](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

}  // namespace loopfinder::names
