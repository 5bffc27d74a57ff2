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
#include "report/png/idat_writer.h"
#include "report/png/libpng_glue.h"
#include "report/png/png_output.h"

// The image data is one zlib stream, assembled here from raw deflate runs: the two header
// bytes, the runs, an empty final block and the Adler-32 of all the filtered rows. It goes
// out in IDAT chunks written here, CRC and all; libpng writes the other chunks.

namespace loopfinder {

struct PngStream {
    PngOutput output;  // the path, the file and the first failure
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::uint32_t rows_written = 0;

    DeflateLibrary library = DeflateLibrary::kZlib;
    z_stream deflater{};
    bool deflater_ready = false;
    isal_zstream isal{};
    std::vector<std::uint8_t> isal_level_buffer;
    uLong adler = adler32(0, nullptr, 0);  // of every filtered row so far
    std::vector<std::uint8_t> idat;        // compressed bytes not yet in a chunk
    std::vector<std::uint8_t> filtered;    // scratch: one run's rows with their filter bytes
    // The last run deflated: its rows, its compressed bytes and the Adler-32 of its filtered
    // rows, for a run that repeats it.
    std::vector<std::uint8_t> last_rgb;
    std::vector<std::uint8_t> last_compressed;
    uLong last_adler = adler32(0, nullptr, 0);  // of no rows, as no run was deflated yet
};

namespace {

void recordFailure(PngStream& stream, const char* action, const std::string& reason) {
    recordPngFailure(stream.output, action, reason);
}

void recordPngError(PngStream& stream, const char* message) {
    recordFailure(stream, "encode", message);
}

// Deflates the filtered rows in stream.filtered into `out`, ending with `flush`: Z_FULL_FLUSH
// leaves the bytes standing alone, Z_FINISH ends the deflate data.
bool deflateRun(PngStream& stream, int flush, std::vector<std::uint8_t>& out) {
    constexpr std::size_t kLargestSlice = std::size_t{1} << 30;  // avail_in is 32 bits wide
    z_stream& deflater = stream.deflater;
    out.clear();
    std::size_t fed = 0;
    int status = Z_OK;
    do {
        if (deflater.avail_in == 0) {
            const std::size_t slice = std::min(kLargestSlice, stream.filtered.size() - fed);
            deflater.next_in = stream.filtered.data() + fed;
            deflater.avail_in = static_cast<uInt>(slice);
            fed += slice;
        }
        const int slice_flush = fed == stream.filtered.size() ? flush : Z_NO_FLUSH;
        const std::size_t used = out.size();
        out.resize(used + std::max<std::size_t>(deflater.avail_in / 2, 1 << 16));
        deflater.next_out = out.data() + used;
        deflater.avail_out = static_cast<uInt>(out.size() - used);
        status = deflate(&deflater, slice_flush);
        out.resize(out.size() - deflater.avail_out);
    } while (status == Z_OK &&
             (deflater.avail_in > 0 || fed < stream.filtered.size() || deflater.avail_out == 0));
    if (status != Z_OK && status != Z_BUF_ERROR && status != Z_STREAM_END) {
        recordPngError(stream, deflater.msg != nullptr ? deflater.msg : "deflate failed");
        return false;
    }
    return true;
}

// The same with ISA-L: a full flush, or with `finish` the final block.
bool deflateRunIsal(PngStream& stream, bool finish, std::vector<std::uint8_t>& out) {
    constexpr std::size_t kLargestSlice = std::size_t{1} << 30;  // avail_in is 32 bits wide
    isal_zstream& deflater = stream.isal;
    out.clear();
    std::size_t fed = 0;
    deflater.flush = FULL_FLUSH;
    do {
        if (deflater.avail_in == 0) {
            const std::size_t slice = std::min(kLargestSlice, stream.filtered.size() - fed);
            deflater.next_in = stream.filtered.data() + fed;
            deflater.avail_in = static_cast<std::uint32_t>(slice);
            fed += slice;
        }
        deflater.end_of_stream = finish && fed == stream.filtered.size() ? 1 : 0;
        const std::size_t used = out.size();
        out.resize(used + std::max<std::size_t>(deflater.avail_in / 2, 1 << 16));
        deflater.next_out = out.data() + used;
        deflater.avail_out = static_cast<std::uint32_t>(out.size() - used);
        const int status = isal_deflate(&deflater);
        out.resize(out.size() - deflater.avail_out);
        if (status != COMP_OK) {
            recordPngError(stream, "ISA-L's deflate failed");
            return false;
        }
    } while (deflater.avail_in > 0 || fed < stream.filtered.size() || deflater.avail_out == 0);
    return true;
}

bool deflateRunWith(PngStream& stream, bool finish, std::vector<std::uint8_t>& out) {
    if (stream.library == DeflateLibrary::kIsal) {
        return deflateRunIsal(stream, finish, out);
    }
    return deflateRun(stream, finish ? Z_FINISH : Z_FULL_FLUSH, out);
}

uLong adlerOf(const PngStream& stream, const std::vector<std::uint8_t>& bytes) {
    if (stream.library == DeflateLibrary::kIsal) {
        return isal_adler32(1, bytes.data(), bytes.size());
    }
    return adler32_z(adler32(0, nullptr, 0), bytes.data(), bytes.size());
}

}  // namespace

PngCompression graphPngCompression() {
    return {1, Z_DEFAULT_STRATEGY, 7, DeflateLibrary::kIsal};
}

void PngStreamDeleter::operator()(PngStream* stream) const {
    if (stream->deflater_ready) {
        deflateEnd(&stream->deflater);
    }
    png_destroy_write_struct(&stream->png, &stream->info);
    if (stream->output.fd >= 0) {
        ::close(stream->output.fd);
    }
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
    stream->library = compression.library;
    if (compression.library == DeflateLibrary::kIsal) {
        // Raw deflate as below; the level's working memory is the caller's.
        isal_deflate_init(&stream->isal);
        stream->isal.level = static_cast<std::uint32_t>(compression.level);
        const std::size_t level_bytes[] = {0, ISAL_DEF_LVL1_DEFAULT, ISAL_DEF_LVL2_DEFAULT,
                                           ISAL_DEF_LVL3_DEFAULT};
        if (compression.level < 0 || compression.level > ISAL_DEF_MAX_LEVEL) {
            error = "cannot encode " + path + ": ISA-L has no deflate level " +
                    std::to_string(compression.level);
            return nullptr;
        }
        stream->isal_level_buffer.resize(level_bytes[compression.level]);
        stream->isal.level_buf = stream->isal_level_buffer.data();
        stream->isal.level_buf_size = static_cast<std::uint32_t>(stream->isal_level_buffer.size());
    }

    // Raw deflate (negative window bits): the zlib header and checksum are added here, since
    // runs that repeat are never fed to zlib again.
    if (compression.library == DeflateLibrary::kZlib) {
        if (deflateInit2(&stream->deflater, compression.level, Z_DEFLATED, -15,
                         compression.mem_level, compression.strategy) != Z_OK) {
            error = "cannot encode " + path + ": cannot start zlib";
            return nullptr;
        }
        stream->deflater_ready = true;
    }
    const unsigned level_flags =
        compression.strategy >= Z_HUFFMAN_ONLY || compression.level < 2
            ? 0
            : (compression.level < 6 ? 1 : (compression.level == 6 ? 2 : 3));
    unsigned header = ((Z_DEFLATED + ((15 - 8) << 4)) << 8) | (level_flags << 6);
    header += 31 - header % 31;
    stream->idat = {static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)};
    stream->idat.reserve(2 * kIdatBytes);

    // The header is held in memory, so a picture libpng refuses leaves no file behind.
    if (!guardedWriteHeader(stream->png, stream->info, width, height)) {
        error = stream->output.error;
        return nullptr;
    }
    stream->output.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (stream->output.fd < 0) {
        const int open_error = errno;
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
        recordFailure(stream, "encode",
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
        if (!deflateRunWith(stream, false, stream.last_compressed)) {
            return false;
        }
        stream.last_rgb.assign(rgb, rgb + run_bytes);
        stream.last_adler = adlerOf(stream, stream.filtered);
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
    if (stream.output.fd < 0) {
        recordFailure(stream, "write", "the picture was already finished");
        return false;
    }
    if (stream.rows_written != stream.height) {
        recordFailure(stream, "encode",
                      "only " + std::to_string(stream.rows_written) + " of " +
                          std::to_string(stream.height) + " rows were given");
        return false;
    }
    // An empty final block ends the deflate data; the Adler-32 ends the zlib stream.
    stream.filtered.clear();
    std::vector<std::uint8_t> ending;
    if (!deflateRunWith(stream, true, ending)) {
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
    const int fd = stream.output.fd;
    stream.output.fd = -1;
    if (::close(fd) != 0) {
        recordFailure(stream, "write", describeOsError(errno));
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
