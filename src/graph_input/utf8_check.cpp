#include "graph_input/utf8_check.h"

#include <cstddef>
#include <cstdint>

#include "common/bits.h"
#include "common/utf8_decode.h"
#include "graph_input/byte_classes.h"

namespace loopfinder {

bool isValidUtf8(std::string_view text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    while (at != end) {
        // Data files are nearly all ASCII, so whole blocks are skipped while no byte in them
        // has its high bit set; a block that has one is entered right at that byte.
        if (static_cast<std::size_t>(end - at) >= 64) {
            const std::uint64_t non_ascii =
                classifyBlock(reinterpret_cast<const char*>(at)).non_ascii;
            if (non_ascii == 0) {
                at += 64;
                continue;
            }
            at += lowestBitOffset(non_ascii);
        } else if (*at < 0x80) {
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
