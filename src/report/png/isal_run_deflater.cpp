/*
 * Plugs ISA-L into the RunDeflater interface as a state pointer and two functions. Starting it
 * checks the level and allocates the state; each run is then compressed with that one stream, and
 * the end function frees it. Runs must come in order, the finishing one last.
 */
#include "report/png/isal_run_deflater.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdint>

namespace loopfinder {

namespace {

// The stream keeps a raw pointer into the level buffer, so the two live and die together and the
// buffer must not be resized once it is set.
struct IsalRunState {
    isal_zstream stream;
    std::vector<std::uint8_t> level_buffer;  // the level's working memory, which is the caller's
};

// Replaces the contents of the output with one compressed run. Returns null on success, else a
// fixed message.
const char* deflateIsalRun(void* state, const std::uint8_t* rows, std::size_t size, bool finish,
                           std::vector<std::uint8_t>& out) {
    constexpr std::size_t kLargestSlice = std::size_t{1} << 30;  // avail_in is 32 bits wide
    isal_zstream& deflater = static_cast<IsalRunState*>(state)->stream;
    out.clear();
    std::size_t fed = 0;
    // Each run ends on a byte boundary and later ones do not refer back to it.
    deflater.flush = FULL_FLUSH;
    // Goes round again while input is left or the output was filled completely, as ISA-L may then
    // hold more. An empty run still gets one pass, which lets it finish the stream.
    do {
        if (deflater.avail_in == 0) {
            const std::size_t slice = std::min(kLargestSlice, size - fed);
            // ISA-L only reads its input, though next_in is not declared const.
            deflater.next_in = const_cast<std::uint8_t*>(rows) + fed;
            deflater.avail_in = static_cast<std::uint32_t>(slice);
            fed += slice;
        }
        // Raised only with the last slice, since the deflate data ends there.
        deflater.end_of_stream = finish && fed == size ? 1 : 0;
        const std::size_t used = out.size();
        // A guess at the room needed, at least 64 KiB; what stays unused is cut off after the
        // call.
        out.resize(used + std::max<std::size_t>(deflater.avail_in / 2, 1 << 16));
        deflater.next_out = out.data() + used;
        deflater.avail_out = static_cast<std::uint32_t>(out.size() - used);
        const int status = isal_deflate(&deflater);
        out.resize(out.size() - deflater.avail_out);
        if (status != COMP_OK) {
            return "ISA-L's deflate failed";
        }
    } while (deflater.avail_in > 0 || fed < size || deflater.avail_out == 0);
    return nullptr;
}

void endIsalRuns(void* state) {
    delete static_cast<IsalRunState*>(state);
}

}  // namespace

bool startIsalRunDeflater(const PngCompression& compression, RunDeflater& deflater,
                          std::string& reason) {
    // Also keeps the level inside the size table below.
    if (compression.level < 0 || compression.level > ISAL_DEF_MAX_LEVEL) {
        reason = "ISA-L has no deflate level " + std::to_string(compression.level);
        return false;
    }
    constexpr std::size_t kLevelBytes[] = {0, ISAL_DEF_LVL1_DEFAULT, ISAL_DEF_LVL2_DEFAULT,
                                           ISAL_DEF_LVL3_DEFAULT};
    auto* state = new IsalRunState{};
    // Raw deflate: the stream adds the zlib header and checksum itself.
    isal_deflate_init(&state->stream);
    // Set after the initialisation, which resets these fields.
    state->stream.level = static_cast<std::uint32_t>(compression.level);
    state->level_buffer.resize(kLevelBytes[compression.level]);
    state->stream.level_buf = state->level_buffer.data();
    state->stream.level_buf_size = static_cast<std::uint32_t>(state->level_buffer.size());
    deflater.state = state;
    deflater.deflate_run = deflateIsalRun;
    deflater.end = endIsalRuns;
    // ISA-L's levels 0 and 1 are fast ones by zlib's measure, 2 and 3 its default kind.
    deflater.level_flags = compression.level < 2 ? 0 : 1;
    return true;
}

}  // namespace loopfinder
