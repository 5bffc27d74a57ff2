// libFuzzer target for the data file reader. A bad number ends the process by design, so the
// whole-text parse only ever sees texts that a simple reference reader finds free of them; the
// piece-wise reading of a file keeps a bad number instead, so it sees every text.
//
// Each input is used two ways:
//  1. as raw bytes: the UTF-8 check and the number parse are compared with plain reference
//     implementations, and the text is parsed when the reference says that is safe;
//  2. as a recipe for a well-formed data text whose lists are known in advance, so that the
//     quick paths of the parse meet every number length and position.
// Every text is handed over in a buffer of exactly its size, so that the sanitizers see any
// read beyond it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/graph_types.h"
#include "graph_input/data_file.h"
#include "graph_input/number_parse.h"
#include "graph_input/utf8_check.h"

namespace {

using loopfinder::Chain;
using loopfinder::Node;
using loopfinder::NodeId;
using loopfinder::NodeList;
using loopfinder::NumberError;
using loopfinder::ParsedNumber;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Decodes code point by code point and checks each value, rather than byte ranges.
bool referenceUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        char32_t smallest = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, smallest = 0x10000;
        } else {
            return false;
        }
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// The number rule with a wide accumulator instead of overflow checks.
ParsedNumber referenceNumber(std::string_view piece) {
    if (piece.empty()) {
        return ParsedNumber::failure(NumberError::Empty);
    }
    if (piece == "+" || piece == "-") {
        return ParsedNumber::failure(NumberError::InvalidDigit);
    }
    if (piece.front() == '+') {
        piece.remove_prefix(1);
    }
    unsigned __int128 value = 0;
    for (const char c : piece) {
        if (c < '0' || c > '9') {
            return ParsedNumber::failure(NumberError::InvalidDigit);
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > UINT64_MAX) {
            return ParsedNumber::failure(NumberError::PosOverflow);
        }
    }
    return ParsedNumber::success(static_cast<NodeId>(value));
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const std::size_t cut = text.find(separator);
        pieces.push_back(text.substr(0, cut));
        if (cut == std::string_view::npos) {
            return pieces;
        }
        text.remove_prefix(cut + 1);
    }
}

// The lists of `text`, or nothing when reading it would stop at a bad number.
std::optional<std::pair<NodeList, Chain>> referenceLists(std::string_view text) {
    std::pair<NodeList, Chain> lists;
    auto numbers = [](std::string_view list, std::vector<NodeId>& out) {
        for (const std::string_view piece : split(list, ',')) {
            const ParsedNumber parsed = referenceNumber(piece);
            if (!parsed.ok) {
                return false;
            }
            out.push_back(parsed.value);
        }
        return true;
    };
    for (const std::string_view line : split(text, '\n')) {
        if (line.find(':') != std::string_view::npos) {
            const std::vector<std::string_view> parts = split(line, ':');
            const ParsedNumber id = referenceNumber(parts[0]);
            Node node{id.value, {}};
            if (!id.ok || !numbers(parts[1], node.neighbors)) {
                return std::nullopt;
            }
            lists.first.push_back(std::move(node));
        } else if (line.find(',') != std::string_view::npos) {
            Chain chain;
            if (!numbers(line, chain)) {
                return std::nullopt;
            }
            lists.second = std::move(chain);
        }
    }
    return lists;
}

// A copy of `text` in a heap block of exactly its size.
class ExactBuffer {
  public:
    explicit ExactBuffer(std::string_view text)
        : bytes_(std::make_unique<char[]>(text.size())), size_(text.size()) {
        std::copy(text.begin(), text.end(), bytes_.get());
    }
    std::string_view view() const { return {bytes_.get(), size_}; }

  private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

void checkRawBytes(std::string_view text) {
    require(loopfinder::isValidUtf8(text) == referenceUtf8(text));

    for (const std::string_view piece : split(text, ',')) {
        const ParsedNumber expected = referenceNumber(piece);
        const ParsedNumber parsed = loopfinder::parseNumber(piece);
        require(parsed.ok == expected.ok);
        require(parsed.ok ? parsed.value == expected.value : parsed.error == expected.error);
        NodeId quick = 0;
        if (loopfinder::readShortNumber(piece.data(), piece.size(), text.data() + text.size(),
                                        quick)) {
            require(expected.ok && quick == expected.value);
        }
    }

    const auto expected = referenceLists(text);
    if (expected) {
        require(loopfinder::extractListDataFromText(text) == *expected);
    }

    // Read as a file is, in pieces of every size up to a few bytes more than the longest line:
    // a text that is not UTF-8 gives nothing, a bad number is kept, not stopped at.
    const std::size_t piece_size =
        1 + (text.empty() ? 0 : static_cast<unsigned char>(text[0]) % 67);
    const loopfinder::DataFileLists pieces = loopfinder::readDataPieces(text, piece_size);
    if (!referenceUtf8(text)) {
        require(pieces.nodes.empty() && pieces.chain.empty() && !pieces.failure);
    } else if (expected) {
        require(!pieces.failure && pieces.nodes == expected->first &&
                pieces.chain == expected->second);
    } else {
        require(pieces.failure.has_value());
    }
}

// Reads the input as a recipe, a byte at a time, with zero once it runs out.
class Recipe {
  public:
    Recipe(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    unsigned next() { return at_ < size_ ? data_[at_++] : 0; }
    NodeId id() {
        // Spread over every digit count from 1 to 20.
        NodeId value = 0;
        for (int k = 0; k < 8; ++k) {
            value = (value << 8) | next();
        }
        const unsigned digits = next() % 20;
        for (unsigned k = 0; k < digits; ++k) {
            value /= 10;
        }
        return value;
    }
    std::string written(NodeId value) {
        const unsigned form = next();
        std::string text = std::to_string(value);
        if (form & 1) {
            text.insert(0, (form >> 1) % 24, '0');
        }
        if (form & 0x80) {
            text.insert(0, 1, '+');
        }
        return text;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void checkRecipe(const std::uint8_t* data, std::size_t size) {
    Recipe recipe(data, size);
    std::string text;
    std::pair<NodeList, Chain> expected;
    while (recipe.more()) {
        const unsigned kind = recipe.next();
        const std::size_t count = 1 + (kind >> 3) % 24;
        switch (kind % 4) {
            case 0: {
                static constexpr std::string_view kNotes[] = {"", "title", "\r", "\xc2\xb5 x"};
                text += kNotes[(kind >> 2) % 4];
                break;
            }
            case 1: {
                Chain chain;
                for (std::size_t k = 0; k < count + 1; ++k) {
                    chain.push_back(recipe.id());
                    text += (k == 0 ? "" : ",") + recipe.written(chain.back());
                }
                expected.second = std::move(chain);
                break;
            }
            default: {
                Node node{recipe.id(), {}};
                text += recipe.written(node.id) + ':';
                for (std::size_t k = 0; k < count; ++k) {
                    node.neighbors.push_back(recipe.id());
                    text += (k == 0 ? "" : ",") + recipe.written(node.neighbors.back());
                }
                if (kind & 4) {
                    text += ":,x:";
                }
                expected.first.push_back(std::move(node));
                break;
            }
        }
        if (recipe.more() || (kind & 2) != 0) {
            text += '\n';
        }
    }
    const ExactBuffer exact(text);
    require(loopfinder::extractListDataFromText(exact.view()) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkRawBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    checkRecipe(data, size);
    return 0;
}
