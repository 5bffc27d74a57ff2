/*
 * Compresses rows of bytes with zlib, one run at a time, behind the function pointers of a
 * RunDeflater. Starting it allocates a z_stream that all its runs share through the state pointer,
 * so runs must be fed in order and the last one passed with finish set. The end function then
 * releases that stream, after which the state must not be used.
 */
#include "support/zlib_run_deflater.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace loopfinder {

namespace {

// Replaces the contents of out with this run's compressed bytes; returns null on success,
// otherwise a message.
const char* deflateZlibRun(void* state, const std::uint8_t* rows, std::size_t size, bool finish,
                           std::vector<std::uint8_t>& out) {
    constexpr std::size_t kLargestSlice = std::size_t{1} << 30;  // avail_in is 32 bits wide
    z_stream& deflater = *static_cast<z_stream*>(state);
    // Z_FULL_FLUSH leaves the bytes standing alone, Z_FINISH ends the deflate data.
    const int flush = finish ? Z_FINISH : Z_FULL_FLUSH;
    out.clear();
    std::size_t fed = 0;
    int status = Z_OK;
    do {
        if (deflater.avail_in == 0) {
            const std::size_t slice = std::min(kLargestSlice, size - fed);
            // zlib only reads its input, though next_in is not declared const.
            deflater.next_in = const_cast<std::uint8_t*>(rows) + fed;
            deflater.avail_in = static_cast<uInt>(slice);
            fed += slice;
        }
        // Only the last slice carries the flush: 2.5 GiB goes in as 1, 1 and 0.5 GiB, the first
        // two with Z_NO_FLUSH.
        const int slice_flush = fed == size ? flush : Z_NO_FLUSH;
        const std::size_t used = out.size();
        out.resize(used + std::max<std::size_t>(deflater.avail_in / 2, 1 << 16));
        deflater.next_out = out.data() + used;
        deflater.avail_out = static_cast<uInt>(out.size() - used);
        status = deflate(&deflater, slice_flush);
        // Trims the unused tail, so the next pass appends right after the real output.
        out.resize(out.size() - deflater.avail_out);
    } while (status == Z_OK && (deflater.avail_in > 0 || fed < size || deflater.avail_out == 0));
    // Z_BUF_ERROR is harmless here: when the output exactly filled the buffer, the extra call
    // finds nothing left to do.
    if (status != Z_OK && status != Z_BUF_ERROR && status != Z_STREAM_END) {
        return deflater.msg != nullptr ? deflater.msg : "deflate failed";
    }
    return nullptr;
}

void endZlibRuns(void* state) {
    auto* deflater = static_cast<z_stream*>(state);
    // deflateEnd frees only zlib's internal buffers, so the struct itself is deleted afterwards.
    deflateEnd(deflater);
    delete deflater;
}

}  // namespace

bool startZlibRunDeflater(const PngCompression& compression, RunDeflater& deflater,
                          std::string& reason) {
    auto* stream = new z_stream{};
    // Raw deflate (negative window bits): the PNG stream adds the zlib header and checksum.
    if (deflateInit2(stream, compression.level, Z_DEFLATED, -15, compression.mem_level,
                     compression.strategy) != Z_OK) {
        delete stream;
        reason = "cannot start zlib";
        return false;
    }
    // From here the stream belongs to deflater; on failure above, deflater stays untouched.
    deflater.state = stream;
    deflater.deflate_run = deflateZlibRun;
    deflater.end = endZlibRuns;
    // Follows zlib's own header level field, 0 to 3: with the default strategy, level 5 gives 1
    // and level 9 gives 3.
    deflater.level_flags = compression.strategy >= Z_HUFFMAN_ONLY || compression.level < 2
                               ? 0
                               : (compression.level < 6 ? 1 : (compression.level == 6 ? 2 : 3));
    return true;
}

}  // namespace loopfinder
