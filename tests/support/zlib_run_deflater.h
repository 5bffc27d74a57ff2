#pragma once

#include <string>

#include "report/png/run_deflater.h"

namespace loopfinder {

// zlib, the reference that the tests and the benchmark hold ISA-L's deflate to. Level, strategy
// and memLevel are zlib's own.
bool startZlibRunDeflater(const PngCompression& compression, RunDeflater& deflater,
                          std::string& reason);

}  // namespace loopfinder
