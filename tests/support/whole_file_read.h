#pragma once

// A whole file read into memory in one go, the plain way. The program reads its data file in
// pieces and never holds it whole; tests and benchmarks keep this simple reading beside it as
// the reference.

#include <string>

namespace loopfinder {

// The whole content of the file, byte for byte, or "not ok" when it cannot be opened or
// read, is a directory, or is not valid UTF-8. Never prints anything.
std::string readFileString(const std::string& file_path);

}  // namespace loopfinder
