#include "loop_search/loop_search.h"

#include <array>
#include <string>
#include <string_view>

#include "common/chain_text.h"
#include "common/console_output.h"
#include "common/decimal_text.h"
#include "loop_search/chain_index.h"
#include "loop_search/loop_verdict.h"

namespace loopfinder {

namespace {

// The end of a path line together with the verdict that follows it.
std::string lineEnd(LoopVerdict verdict) {
    std::string text(1, '\n');
    text += verdictText(verdict);
    return text;
}

// The verdict of the step at `position` of a candidate starting at `start`, in the order the
// plain test takes them: the node exists, its id is new, it lists the id that comes next.
template <typename LeadsToNext>
LoopVerdict stepVerdict(const ChainIndex& index, std::size_t start, std::size_t position,
                        LeadsToNext leads_to_next) {
    if (!index.has_node[position]) {
        return LoopVerdict::NoSuchNode;
    }
    if (index.previous[position] >= static_cast<std::ptrdiff_t>(start)) {
        return LoopVerdict::PointReused;
    }
    if (!leads_to_next()) {
        return LoopVerdict::NotACycle;
    }
    return LoopVerdict::Viable;
}

}  // namespace

LoopList getAllValidLoops(const NodeList& nodeList, const Chain& mainGrandine) {
    LoopList results;
    const std::size_t n = mainGrandine.size();
    if (n <= 2) {
        return results;
    }
    const ChainIndex index = indexChain(nodeList, mainGrandine);
    const ChainText chain_text = writeChainText(mainGrandine, " ");
    std::array<std::string, kLoopVerdictCount> line_ends;
    for (std::size_t verdict = 0; verdict < kLoopVerdictCount; ++verdict) {
        line_ends[verdict] = lineEnd(static_cast<LoopVerdict>(verdict));
    }

    for (std::size_t start = 0; start + 2 < n; ++start) {
        const std::string_view closing_id = chain_text.slice(start, start + 1);
        // Candidates of one start share their steps up to the one before their last id, so
        // the first failing shared step is found once and carried to the longer candidates.
        LoopVerdict shared = LoopVerdict::Viable;
        std::size_t shared_checked = start;  // steps below this are in `shared`
        for (std::size_t end = start + 2; end < n; ++end) {
            while (shared == LoopVerdict::Viable && shared_checked < end) {
                shared = stepVerdict(index, start, shared_checked,
                                     [&] { return index.leads_to_next[shared_checked] != 0; });
                ++shared_checked;
            }
            LoopVerdict verdict = shared;
            if (verdict == LoopVerdict::Viable) {
                verdict = stepVerdict(index, start, end, [&] {
                    return containsEdge(index.edges, index.compact[end], index.compact[start]);
                });
            }

            printStdout("Testing Path: ");
            printStdout(chain_text.slice(start, end + 1));
            printStdout(closing_id);
            printStdout(line_ends[static_cast<std::size_t>(verdict)]);
            if (verdict == LoopVerdict::Viable) {
                results.push_back(
                    Loop{std::span<const NodeId>(mainGrandine).subspan(start, end - start + 1)});
            }
        }
    }
    return results;
}

}  // namespace loopfinder
