#pragma once

#include "common/graph_types.h"

namespace loopfinder {

// Tests every stretch of three or more consecutive ids of `mainGrandine`, closed back to its
// first id, against the graph; prints the trace of every test on standard output and
// returns the viable ones in the order tested. The loops are views of `mainGrandine`.
LoopList getAllValidLoops(const NodeList& nodeList, const Chain& mainGrandine);

}  // namespace loopfinder
