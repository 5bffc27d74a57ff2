/*
 * Maps each verdict to its fixed trace text; the views point at string literals, so they stay
 * valid for the whole run.
 */
#include "loop_search/loop_verdict.h"

namespace loopfinder {

std::string_view verdictText(LoopVerdict verdict) {
    switch (verdict) {
        case LoopVerdict::Viable:
            return "Is A Good Loop \n\n";
        case LoopVerdict::NotClosed:
            return "";
        case LoopVerdict::NoSuchNode:
            return "There is no node with id that is found in path\n\n";
        case LoopVerdict::PointReused:
            return "Point was used more then 1 time\n\n";
        case LoopVerdict::NotACycle:
            return "path list is not a complete / viable line to make a cicle\n\n";
    }
    // Reached only by a value that matches no enumerator.
    return "";
}

}  // namespace loopfinder
