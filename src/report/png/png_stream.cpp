#include "report/png/png_stream.h"

#include <fcntl.h>
#include <isa-l/igzip_lib.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/os_error.h"
#include "common/page_allocator.h"
#include "report/png/idat_writer.h"
#include "report/png/isal_run_deflater.h"
#include "report/png/libpng_glue.h"
#include "report/png/png_output.h"

// The image data is one zlib stream, assembled here from raw deflate runs: the two header
// bytes, the runs, an empty final block and the Adler-32 of all the filtered rows. It goes
// out in IDAT chunks that idat_writer writes, CRC and all; libpng writes the other chunks.

namespace loopfinder {

struct PngStream {
    PngOutput output;  // the path, the file and the first failure
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::uint32_t rows_written = 0;

    RunDeflater deflater;
    uLong adler = adler32(0, nullptr, 0);  // of every filtered row so far
    std::vector<std::uint8_t> idat;        // compressed bytes not yet in a chunk
    PagedVector<std::uint8_t> filtered;    // scratch: one run's rows with their filter bytes
    // The last run deflated: its rows, its compressed bytes and the Adler-32 of its filtered
    // rows, for a run that repeats it.
    PagedVector<std::uint8_t> last_rgb;
    std::vector<std::uint8_t> last_compressed;
    uLong last_adler = adler32(0, nullptr, 0);  // of no rows, as no run was deflated yet
};

namespace {

// Deflates the filtered rows in stream.filtered into `out`: see RunDeflater.
bool deflateRun(PngStream& stream, bool finish, std::vector<std::uint8_t>& out) {
    const char* failure = stream.deflater.deflate_run(stream.deflater.state, stream.filtered.data(),
                                                      stream.filtered.size(), finish, out);
    if (failure != nullptr) {
        recordPngFailure(stream.output, "encode", failure);
        return false;
    }
    return true;
}

}  // namespace

PngCompression graphPngCompression() {
    return {1, 0, 0, startIsalRunDeflater};
}

void PngStreamDeleter::operator()(PngStream* stream) const {
    if (stream->deflater.end != nullptr) {
        stream->deflater.end(stream->deflater.state);
    }
    png_destroy_write_struct(&stream->png, &stream->info);
    abandonFileReplacement(stream->output.file);
    delete stream;
}

PngStreamPtr openPngStream(const std::string& path, std::uint32_t width, std::uint32_t height,
                           std::string& error, const PngCompression& compression) {
    PngStreamPtr stream(new PngStream{});
    stream->output.path = path;
    stream->width = width;
    stream->height = height;
    if (!startLibpng(stream->output, stream->png, stream->info)) {
        error = "cannot encode " + path + ": out of memory";
        return nullptr;
    }
    std::string reason;
    if (!compression.start(compression, stream->deflater, reason)) {
        error = "cannot encode " + path + ": " + reason;
        return nullptr;
    }
    // The zlib header and checksum are added here rather than by the deflater, since runs that
    // repeat are never deflated again. The header names deflate with a 32 KiB window and the
    // deflater's FLEVEL, and is made a multiple of 31 as the format asks.
    unsigned header = ((Z_DEFLATED + ((15 - 8) << 4)) << 8) | (stream->deflater.level_flags << 6);
    header += 31 - header % 31;
    stream->idat = {static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)};
    stream->idat.reserve(2 * kIdatBytes);

    // The header is held in memory, so a picture libpng refuses leaves no file behind.
    if (!guardedWriteHeader(stream->png, stream->info, width, height)) {
        error = stream->output.error;
        return nullptr;
    }
    int open_error = 0;
    stream->output.file = openFileReplacement(path, open_error);
    if (stream->output.file.fd < 0) {
        error = "cannot create " + path + ": " + describeOsError(open_error);
        return nullptr;
    }
    return stream;
}

namespace {

// `known_repeat`: the caller knows these rows equal the run before, if that run had as many.
bool appendRun(PngStream& stream, const std::uint8_t* rgb, std::uint32_t row_count,
               bool known_repeat) {
    if (!stream.output.error.empty()) {
        return false;
    }
    if (row_count > stream.height - stream.rows_written) {
        recordPngFailure(stream.output, "encode",
                         std::to_string(stream.rows_written + std::uint64_t{row_count}) +
                             " rows given for a picture of " + std::to_string(stream.height));
        return false;
    }
    const std::size_t row_bytes = std::size_t{stream.width} * 3;
    const std::size_t run_bytes = row_bytes * row_count;
    const std::uint64_t filtered_bytes = std::uint64_t{row_bytes + 1} * row_count;
    // memcmp may not be given the null data of an empty vector, even for no bytes.
    if (run_bytes == stream.last_rgb.size() &&
        (known_repeat || run_bytes == 0 ||
         std::memcmp(rgb, stream.last_rgb.data(), run_bytes) == 0)) {
        stream.idat.insert(stream.idat.end(), stream.last_compressed.begin(),
                           stream.last_compressed.end());
    } else {
        stream.filtered.resize(filtered_bytes);
        std::uint8_t* out = stream.filtered.data();
        for (std::uint32_t row = 0; row < row_count; ++row) {
            *out++ = PNG_FILTER_VALUE_NONE;
            std::memcpy(out, rgb + row * row_bytes, row_bytes);
            out += row_bytes;
        }
        if (!deflateRun(stream, false, stream.last_compressed)) {
            return false;
        }
        stream.last_rgb.assign(rgb, rgb + run_bytes);
        // ISA-L's Adler-32 is vectorised; it serves whichever deflater made the bytes.
        stream.last_adler = isal_adler32(1, stream.filtered.data(), stream.filtered.size());
        stream.idat.insert(stream.idat.end(), stream.last_compressed.begin(),
                           stream.last_compressed.end());
    }
    stream.adler =
        adler32_combine64(stream.adler, stream.last_adler, static_cast<z_off64_t>(filtered_bytes));
    flushIdat(stream.output, stream.idat, false);
    stream.rows_written += row_count;
    return stream.output.error.empty();
}

}  // namespace

bool writePngRows(PngStream& stream, const std::uint8_t* rgb, std::uint32_t row_count) {
    return appendRun(stream, rgb, row_count, false);
}

bool writeRepeatedPngRows(PngStream& stream, const std::uint8_t* rgb, std::uint32_t row_count) {
    return appendRun(stream, rgb, row_count, true);
}

bool finishPngStream(PngStream& stream) {
    if (!stream.output.error.empty()) {
        return false;
    }
    if (stream.output.file.fd < 0) {
        recordPngFailure(stream.output, "write", "the picture was already finished");
        return false;
    }
    if (stream.rows_written != stream.height) {
        recordPngFailure(stream.output, "encode",
                         "only " + std::to_string(stream.rows_written) + " of " +
                             std::to_string(stream.height) + " rows were given");
        return false;
    }
    // An empty final block ends the deflate data; the Adler-32 ends the zlib stream.
    stream.filtered.clear();
    std::vector<std::uint8_t> ending;
    if (!deflateRun(stream, true, ending)) {
        return false;
    }
    stream.idat.insert(stream.idat.end(), ending.begin(), ending.end());
    for (const int shift : {24, 16, 8, 0}) {
        stream.idat.push_back(static_cast<std::uint8_t>(stream.adler >> shift));
    }
    flushIdat(stream.output, stream.idat, true);
    if (!stream.output.error.empty() || !guardedWriteChunk(stream.png, "IEND", nullptr, 0) ||
        !stream.output.error.empty()) {
        return false;
    }
    writeHeldPngBytes(stream.output);
    // A picture whose last bytes did not all go out never replaces the previous one: the
    // deleter removes the temporary file.
    if (!stream.output.error.empty()) {
        return false;
    }
    if (const int error = commitFileReplacement(stream.output.file)) {
        recordPngFailure(stream.output, "write", describeOsError(error));
    }
    return stream.output.error.empty();
}

const std::string& pngStreamError(const PngStream& stream) {
    return stream.output.error;
}

std::uint32_t pngStreamRowsWritten(const PngStream& stream) {
    return stream.rows_written;
}

}  // namespace loopfinder
