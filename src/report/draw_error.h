#pragma once

#include <string>

namespace loopfinder {

// Why the picture could not be drawn or written; the text follows "Failed to draw graph: ".
struct DrawError {
    std::string diagnostic;
};

}  // namespace loopfinder
