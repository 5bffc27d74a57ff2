#include "report/loop_report.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "common/chain_text.h"
#include "common/console_output.h"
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
constexpr std::string_view kCycleEnd = ") is a cycle\n";

// Appends the line for `stored` followed, for a loop view, by its first id once more. Keeping
// the closing id implicit lets a loop be written straight from the chain it views.
void appendLine(std::string& text, std::span<const NodeId> stored, bool closed,
                bool is_loop_viable) {
    text += kLineLead;
    for (std::size_t index = 0; index < stored.size(); ++index) {
        if (index != 0) {
            text += kSeparator;
        }
        appendDecimal(text, stored[index]);
    }
    if (closed && !stored.empty()) {
        text += kSeparator;
        appendDecimal(text, stored.front());
    }
    text += kVerdictLead;
    text += is_loop_viable ? kCycle : kNotCycle;
}

// A report can run to hundreds of megabytes; sizing it first spares the copies of regrowth.
std::size_t reportLength(const LoopList& loops) {
    std::size_t length = kHeading.size();
    for (const Loop& loop : loops) {
        length += kLineLead.size() + kVerdictLead.size() + kCycle.size();
        for (NodeId id : loop.stretch) {
            length += kSeparator.size() + decimalLength(id);
        }
        if (!loop.stretch.empty()) {
            length += decimalLength(loop.stretch.front());  // the closing id, no separator
        }
    }
    return length;
}

// Where the stretch of `loop` starts in `chain`, when it is a view of it.
std::optional<std::size_t> positionInChain(const Loop& loop, const Chain& chain) {
    const std::less<const NodeId*> before;
    const NodeId* const first = loop.stretch.data();
    if (loop.stretch.empty() || before(first, chain.data()) ||
        !before(first, chain.data() + chain.size())) {
        return std::nullopt;
    }
    const auto from = static_cast<std::size_t>(first - chain.data());
    if (loop.stretch.size() > chain.size() - from) {
        return std::nullopt;
    }
    return from;
}

}  // namespace

std::string generate_text_to_output(std::span<const NodeId> path_list, bool is_loop_viable) {
    std::string current_string;
    appendLine(current_string, path_list, false, is_loop_viable);
    return current_string;
}

std::string generate_full_list_to_output(const LoopList& ListOfViableLoops) {
    // Every loop in the list has passed the cycle test, so every line carries that verdict.
    std::string fullString;
    fullString.reserve(reportLength(ListOfViableLoops));
    fullString += kHeading;
    for (const Loop& loop : ListOfViableLoops) {
        appendLine(fullString, loop.stretch, true, true);
    }
    return fullString;
}

void printLoopReport(const LoopList& loops, const Chain& chain) {
    const ChainText chain_text = writeChainText(chain, kSeparator);
    std::string scratch;
    printStdout(kHeading);
    for (const Loop& loop : loops) {
        const std::optional<std::size_t> from = positionInChain(loop, chain);
        if (!from) {
            scratch.clear();
            appendLine(scratch, loop.stretch, true, true);
            printStdout(scratch);
            continue;
        }
        const std::string_view closing_id = chain_text.slice(*from, *from + 1);
        printStdout(kLineLead);
        printStdout(chain_text.slice(*from, *from + loop.stretch.size()));
        printStdout(closing_id.substr(0, closing_id.size() - kSeparator.size()));
        printStdout(kCycleEnd);
    }
}

std::string_view reportLine(const LoopList& loops, std::size_t index, std::string& scratch) {
    if (index == 0) {
        return kHeading.substr(0, kHeading.size() - 1);
    }
    scratch.clear();
    appendLine(scratch, loops[index - 1].stretch, true, true);
    return std::string_view(scratch).substr(0, scratch.size() - 1);
}

}  // namespace loopfinder
