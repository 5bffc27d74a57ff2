#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/file_replacement.h"

namespace loopfinder {

// libpng also writes pieces of a few bytes (chunk lengths, types and CRCs); those are gathered
// here and go out with the next large write.
inline constexpr std::size_t kHeldPngBytes = 64 << 10;

// Where graph.png's bytes go, and the first thing that went wrong on the way. Failed writes
// never stop the caller: the first failure is recorded, and every later write does nothing.
struct PngOutput {
    std::string path;
    FileReplacement file;  // until the file is opened, everything written is held
    std::string error;
    std::unique_ptr<std::uint8_t[]> held = std::make_unique<std::uint8_t[]>(kHeldPngBytes);
    std::size_t held_used = 0;
};

// Keeps the first failure, as "cannot ACTION PATH: REASON".
void recordPngFailure(PngOutput& output, const char* action, const std::string& reason);

// Hands bytes to the file in order, small pieces gathered first.
void writePngBytes(PngOutput& output, const std::uint8_t* data, std::size_t size);

// Writes out what is gathered.
void writeHeldPngBytes(PngOutput& output);

}  // namespace loopfinder
