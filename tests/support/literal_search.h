#pragma once

// Test and benchmark support: the search done the plain way, every candidate a fresh copy
// tested from its first id by checkIfLoopIsCorrect. The fast search must match it byte for
// byte; `print` receives each piece of the trace as a line-buffered stream would write it.

#include <string>
#include <vector>

#include "common/decimal_text.h"
#include "support/loop_check.h"

namespace loopfinder {

template <typename Print>
std::vector<std::vector<NodeId>> literalSearch(const NodeList& nodeList, const Chain& mainGrandine,
                                               Print&& print) {
    std::vector<std::vector<NodeId>> results;
    const std::size_t n = mainGrandine.size();
    for (std::size_t i = 0; i + 2 < n; ++i) {
        const NodeId current_node_id = mainGrandine[i];
        const std::vector<NodeId> currentNodeFullGrandine(mainGrandine.begin() + i,
                                                          mainGrandine.end());
        for (std::size_t u = 2; u < currentNodeFullGrandine.size(); ++u) {
            std::vector<NodeId> loopToCheck(currentNodeFullGrandine.begin(),
                                            currentNodeFullGrandine.begin() + u + 1);
            loopToCheck.push_back(current_node_id);
            std::string line = "Testing Path: ";
            for (NodeId value : loopToCheck) {
                appendDecimal(line, value);
                line += ' ';
            }
            line += '\n';
            print(line);
            const LoopVerdict verdict = checkIfLoopIsCorrect(nodeList, loopToCheck);
            print(verdictText(verdict));
            if (verdict == LoopVerdict::Viable) {
                results.push_back(std::move(loopToCheck));
            }
        }
    }
    return results;
}

}  // namespace loopfinder
