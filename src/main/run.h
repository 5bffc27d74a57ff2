#pragma once

namespace loopfinder {

// One whole run: read ./Data.txt, search its chain for loops with the trace, print the
// report, and state how long the search took. Returns after a complete run; every failure
// ends the process through the fatal stop.
void runLoopfinder();

}  // namespace loopfinder
