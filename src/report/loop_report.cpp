#include "report/loop_report.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "common/chain_text.h"
#include "common/console_output.h"
#include "common/decimal_text.h"
#include "common/loop_line_words.h"

namespace loopfinder {

namespace {

// Appends the line for `stored` followed, for a loop view, by its first id once more. Keeping
// the closing id implicit lets a loop be written straight from the chain it views.
void appendLine(std::string& text, std::span<const NodeId> stored, bool closed,
                bool is_loop_viable) {
    text += kLoopLineLead;
    for (std::size_t index = 0; index < stored.size(); ++index) {
        if (index != 0) {
            text += kLoopIdSeparator;
        }
        appendDecimal(text, stored[index]);
    }
    if (closed && !stored.empty()) {
        text += kLoopIdSeparator;
        appendDecimal(text, stored.front());
    }
    text += is_loop_viable ? kCycleLineEnd : kNotCycleLineEnd;
}

// A report can run to hundreds of megabytes; sizing it first spares the copies of regrowth.
std::size_t reportLength(const LoopList& loops) {
    std::size_t length = kLoopListHeadingLine.size();
    for (const Loop& loop : loops) {
        length += kLoopLineLead.size() + kCycleLineEnd.size();
        for (NodeId id : loop.stretch) {
            length += kLoopIdSeparator.size() + decimalLength(id);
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
    fullString += kLoopListHeadingLine;
    for (const Loop& loop : ListOfViableLoops) {
        appendLine(fullString, loop.stretch, true, true);
    }
    return fullString;
}

void printLoopReport(const LoopList& loops, const Chain& chain) {
    const ChainText chain_text = writeChainText(chain, kLoopIdSeparator);
    std::string scratch;
    printStdout(kLoopListHeadingLine);
    for (const Loop& loop : loops) {
        const std::optional<std::size_t> from = positionInChain(loop, chain);
        if (!from) {
            scratch.clear();
            appendLine(scratch, loop.stretch, true, true);
            printStdout(scratch);
            continue;
        }
        const std::string_view closing_id = chain_text.slice(*from, *from + 1);
        printStdout(kLoopLineLead);
        printStdout(chain_text.slice(*from, *from + loop.stretch.size()));
        printStdout(closing_id.substr(0, closing_id.size() - kLoopIdSeparator.size()));
        printStdout(kCycleLineEnd);
    }
}

std::string_view reportLine(const LoopList& loops, std::size_t index, std::string& scratch) {
    if (index == 0) {
        return kLoopListHeading;
    }
    scratch.clear();
    appendLine(scratch, loops[index - 1].stretch, true, true);
    return std::string_view(scratch).substr(0, scratch.size() - 1);
}

}  // namespace loopfinder
