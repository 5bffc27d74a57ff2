#include "graph_input/plain_lines.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "graph_input/number_parse.h"

namespace loopfinder {

namespace {

// How many bytes from its start a number may load.
constexpr std::ptrdiff_t kNumberReach = 16;

// A number read from the text: its value and the byte after its last digit.
struct PlainNumber {
    NodeId value = 0;
    const char* end = nullptr;  // null when the piece is not 1 to 16 plain digits
};

// The plain number at `at`, which may load kNumberReach bytes from `at` on. The word-at-a-time path
// finds the run of digits and its value together, with no branch on each byte; it needs a
// little-endian word, so other machines take the byte loop, which gives the same answer.
inline PlainNumber plainNumber(const char* at) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t high;
        std::memcpy(&high, at, sizeof high);
        high ^= detail::kZeroDigits;
        const std::uint64_t high_stops = detail::nonDigitBytes(high);
        if (high_stops != 0) {
            const auto digits = static_cast<std::size_t>(std::countr_zero(high_stops)) / 8;
            if (digits == 0) {
                return {};
            }
            return {detail::eightDigitsValue(high << (8 * (8 - digits))), at + digits};
        }
        std::uint64_t low;
        std::memcpy(&low, at + 8, sizeof low);
        low ^= detail::kZeroDigits;
        const std::uint64_t low_stops = detail::nonDigitBytes(low);
        if (low_stops == 0) {
            return {};
        }
        const auto digits = static_cast<std::size_t>(std::countr_zero(low_stops)) / 8;
        if (digits == 0) {
            return {detail::eightDigitsValue(high), at + 8};
        }
        return {detail::eightDigitsValue(high) * detail::kPowersOfTen[digits] +
                    detail::eightDigitsValue(low << (8 * (8 - digits))),
                at + 8 + digits};
    } else {
        NodeId value = 0;
        std::size_t digits = 0;
        for (; digits < 16; ++digits) {
            const unsigned digit = static_cast<unsigned char>(at[digits]) - unsigned{'0'};
            if (digit > 9) {
                break;
            }
            value = value * 10 + digit;
        }
        if (digits == 0 || digits == 16) {
            return {};
        }
        return {value, at + digits};
    }
}

// Reads the list of plain numbers from `at` on into `ids` from `count` on, growing it as need
// be, up to the line's end. Gives the end of the line, or null when the line is not plain.
// Bytes up to `readable_end` may be loaded.
const char* readPlainList(const char* at, const char* end, const char* readable_end,
                          std::vector<NodeId>& ids, std::size_t& count) {
    for (;;) {
        if (readable_end - at < kNumberReach) {
            return nullptr;
        }
        const PlainNumber number = plainNumber(at);
        if (number.end == nullptr || number.end > end) {
            return nullptr;
        }
        if (count == ids.size()) {
            ids.resize(ids.size() * 2 + 16);
        }
        ids[count++] = number.value;
        if (number.end == end || *number.end == '\n') {
            return number.end;
        }
        if (*number.end != ',') {
            return nullptr;
        }
        at = number.end + 1;
    }
}

}  // namespace

std::size_t readPlainLines(std::string_view lines, const char* readable_end, PlainLineLists lists) {
    const char* const begin = lines.data();
    const char* const end = begin + lines.size();
    const char* line = begin;
    while (line < end) {
        if (readable_end - line < kNumberReach) {
            break;
        }
        const PlainNumber first = plainNumber(line);
        if (first.end == nullptr || first.end > end) {
            break;
        }
        const char stop = first.end == end ? '\n' : *first.end;
        const char* line_end = first.end;
        if (stop == ':') {
            std::size_t count = 0;
            line_end = readPlainList(first.end + 1, end, readable_end, lists.neighbours, count);
            if (line_end == nullptr) {
                break;
            }
            lists.nodes.append(first.value, lists.neighbours.data(), count);
        } else if (stop == ',') {
            std::size_t count = 1;
            if (lists.chain_ids.empty()) {
                lists.chain_ids.resize(16);
            }
            lists.chain_ids[0] = first.value;
            line_end = readPlainList(first.end + 1, end, readable_end, lists.chain_ids, count);
            if (line_end == nullptr) {
                break;
            }
            // The scratch takes the old chain's room in exchange, for the next chain line.
            lists.chain_ids.resize(count);
            lists.chain.swap(lists.chain_ids);
        } else if (stop != '\n') {
            break;
        }
        line = line_end + 1;
    }
    return line < end ? static_cast<std::size_t>(line - begin) : lines.size();
}

}  // namespace loopfinder
