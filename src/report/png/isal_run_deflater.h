#pragma once

#include <string>

#include "report/png/run_deflater.h"

namespace loopfinder {

// Intel's ISA-L, whose igzip writes plain deflate data with hand-vectorised matching. Only the
// level counts, 0 to 3.
bool startIsalRunDeflater(const PngCompression& compression, RunDeflater& deflater,
                          std::string& reason);

}  // namespace loopfinder
