#include "graph_input/utf8_check.h"

#include <cstddef>
#include <cstdint>

#include "common/bits.h"
#include "common/utf8_decode.h"
#include "graph_input/byte_classes.h"

namespace loopfinder {

namespace {

// Checks the sequences that start in the 64 bytes at `block`, of which `end` is at least 64 bytes
// on; gives where the bytes after them start (past the block when the last one runs over its
// end), or nothing when one is not UTF-8. Data files are nearly all ASCII, so a block is
// classified once and only its bytes with the high bit set are visited.
const unsigned char* checkBlock(const unsigned char* block, const unsigned char* end) {
    std::uint64_t lead_candidates = classifyBlock(reinterpret_cast<const char*>(block)).non_ascii;
    while (lead_candidates != 0) {
        const unsigned char* const lead = block + lowestBitOffset(lead_candidates);
        const std::size_t length = utf8SequenceLength(lead, static_cast<std::size_t>(end - lead));
        if (length == 0) {
            return nullptr;
        }
        // Its continuation bytes are no lead.
        const auto after = static_cast<std::size_t>(lead - block) + length;
        if (after >= 64) {
            return block + after;
        }
        lead_candidates &= bitsFrom(static_cast<unsigned>(after));
    }
    return block + 64;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    while (end - at >= 64) {
        at = checkBlock(at, end);
        if (at == nullptr) {
            return false;
        }
    }
    while (at != end) {
        if (*at < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = utf8SequenceLength(at, static_cast<std::size_t>(end - at));
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::size_t firstInvalidUtf8Byte(std::string_view text) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t at = 0;
    while (at < text.size()) {
        if (begin[at] < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = utf8SequenceLength(begin + at, text.size() - at);
        if (length == 0) {
            return at;
        }
        at += length;
    }
    return text.size();
}

std::size_t countUtf8Characters(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        count += isUtf8Continuation(static_cast<unsigned char>(c)) ? 0 : 1;
    }
    return count;
}

}  // namespace loopfinder
