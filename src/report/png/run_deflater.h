#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace loopfinder {

// What deflates graph.png's runs of rows, chosen by whoever opens the stream: the program
// takes ISA-L's (isal_run_deflater.h); the tests and the benchmark hold it to zlib's.
//
// deflate_run turns `size` bytes of filtered rows into raw deflate data in `out`, which it
// empties first. The data ends on a full flush, so that it stands alone and a run that repeats
// can copy it; with `finish` it ends on the final block instead. It returns null, or why it
// failed. `end` frees `state`.
struct RunDeflater {
    void* state = nullptr;
    const char* (*deflate_run)(void* state, const std::uint8_t* rows, std::size_t size, bool finish,
                               std::vector<std::uint8_t>& out) = nullptr;
    void (*end)(void* state) = nullptr;
    // The zlib header's FLEVEL, 0 for the fastest compression to 3 for the slowest, as zlib
    // writes it for its levels.
    unsigned level_flags = 0;
};

// How the rows of one picture are deflated. Rows are not filtered.
struct PngCompression {
    int level;
    int strategy;   // zlib's Z_DEFAULT_STRATEGY, Z_FILTERED, ...; ISA-L has none
    int mem_level;  // zlib's memLevel, 1 to 9; ISA-L has none
    // Fills `deflater` for one picture with these settings; false with the reason in `reason`,
    // and nothing to free, when it cannot.
    bool (*start)(const PngCompression& compression, RunDeflater& deflater, std::string& reason);
};

}  // namespace loopfinder
