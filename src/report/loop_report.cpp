#include "report/loop_report.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/decimal_text.h"

namespace loopfinder {

namespace {

constexpr std::string_view kHeading = "List of loops:\n";
// One space, the bullet U+2022, one space, "Loop (".
constexpr std::string_view kLineLead = " \xE2\x80\xA2 Loop (";
constexpr std::string_view kSeparator = ", ";
constexpr std::string_view kVerdictLead = ") is ";
constexpr std::string_view kCycle = "a cycle\n";
constexpr std::string_view kNotCycle = "not a cycle\n";

// The ids one line shows: stored ids, then, for a loop view, the first of them once more.
// Keeping the closing id implicit lets a loop be written straight from the chain it views.
struct LineIds {
    std::span<const NodeId> stored;
    bool closed = false;  // only ever set with `stored` non-empty
};

LineIds lineIdsOf(const Loop& loop) {
    return {loop.stretch, !loop.stretch.empty()};
}

constexpr std::array<std::uint64_t, kMaxDecimalDigits> kPowersOfTen = [] {
    std::array<std::uint64_t, kMaxDecimalDigits> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// Counted for every id of a report that may hold millions, so no division loop: the bit
// length times log10(2) (1233 / 4096) gives the count or one less, and a table settles it.
std::size_t decimalLength(NodeId id) {
    const NodeId nonzero = id | 1;  // 0 has one digit, like 1
    const std::size_t estimate = (static_cast<std::size_t>(std::bit_width(nonzero)) * 1233) >> 12;
    return estimate + (nonzero >= kPowersOfTen[estimate] ? 1 : 0);
}

std::size_t lineLength(LineIds ids, bool is_loop_viable) {
    const std::size_t count = ids.stored.size() + (ids.closed ? 1 : 0);
    std::size_t length =
        kLineLead.size() + kVerdictLead.size() + (is_loop_viable ? kCycle : kNotCycle).size();
    if (count > 1) {
        length += (count - 1) * kSeparator.size();
    }
    for (const NodeId id : ids.stored) {
        length += decimalLength(id);
    }
    if (ids.closed) {
        length += decimalLength(ids.stored.front());
    }
    return length;
}

char* put(char* out, std::string_view piece) {
    return std::copy(piece.begin(), piece.end(), out);
}

// The caller provides lineLength() bytes plus kMaxDecimalDigits of slack for writeDecimal.
char* writeLine(char* out, LineIds ids, bool is_loop_viable) {
    out = put(out, kLineLead);
    for (std::size_t index = 0; index < ids.stored.size(); ++index) {
        if (index != 0) {
            out = put(out, kSeparator);
        }
        out = writeDecimal(out, ids.stored[index]);
    }
    if (ids.closed) {
        out = put(out, kSeparator);
        out = writeDecimal(out, ids.stored.front());
    }
    out = put(out, kVerdictLead);
    return put(out, is_loop_viable ? kCycle : kNotCycle);
}

// Sizing the text exactly first costs one extra pass over the ids but saves the regrowth
// and the over-allocation of a report that can run to hundreds of megabytes. writeDecimal
// wants room for a full-width number wherever it writes, hence the slack trimmed at the end.
std::string textBuffer(std::size_t length) {
    return std::string(length + kMaxDecimalDigits, '\0');
}

void trimToLength(std::string& text, [[maybe_unused]] const char* written_end, std::size_t length) {
    assert(written_end == text.data() + length);
    text.resize(length);
}

}  // namespace

std::string generate_text_to_output(std::span<const NodeId> path_list, bool is_loop_viable) {
    const LineIds ids{path_list, false};
    const std::size_t length = lineLength(ids, is_loop_viable);
    std::string current_string = textBuffer(length);
    const char* end = writeLine(current_string.data(), ids, is_loop_viable);
    trimToLength(current_string, end, length);
    return current_string;
}

std::string generate_full_list_to_output(const LoopList& ListOfViableLoops) {
    // Every loop in the list has passed the cycle test, so every line carries that verdict.
    constexpr bool kViable = true;
    std::size_t length = kHeading.size();
    for (const Loop& loop : ListOfViableLoops) {
        length += lineLength(lineIdsOf(loop), kViable);
    }
    std::string fullString = textBuffer(length);
    char* out = put(fullString.data(), kHeading);
    for (const Loop& loop : ListOfViableLoops) {
        out = writeLine(out, lineIdsOf(loop), kViable);
    }
    trimToLength(fullString, out, length);
    return fullString;
}

}  // namespace loopfinder
