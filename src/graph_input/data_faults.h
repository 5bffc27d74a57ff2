#pragma once

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

#include "graph_input/number_parse.h"

namespace loopfinder {

// A place in a data text: its byte offset, and its line and column as messages name them,
// counting from 1. The column counts characters (code points). The line stays 0 until it has
// been counted: that takes a second pass over the text, made only when a message needs it.
struct TextPlace {
    std::size_t offset = 0;
    std::size_t line = 0;
    std::size_t column = 0;
};

// Why a data file gives empty lists without a stop: it could not be opened or read, or a byte
// in it is not UTF-8.
struct UnreadableData {
    int os_error = 0;  // the errno of the failed open or read; 0 for a byte that is not UTF-8
    TextPlace place;   // of that byte
    unsigned char byte = 0;
};

// Which of the three parses of a data text met a piece.
enum class PieceKind { NodeId, Neighbour, ChainId };

// A number that did not parse, which of the three parses met it, and where it is.
struct NumberFailure {
    NumberError error{};
    std::source_location where;
    PieceKind kind{};
    // The piece as the parse met it, in the reader's buffer: good only until the reader has
    // placed it, which it does while the piece's line is still at hand.
    std::string_view piece;
    TextPlace place;          // of the piece's first character
    std::string description;  // what is wrong with it, e.g. `empty id in "1,,2"`
};

}  // namespace loopfinder
