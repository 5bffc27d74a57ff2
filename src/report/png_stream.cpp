#include "report/png_stream.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

// libpng reports its own errors by longjmp. Every setjmp below sits in a small function
// whose frame holds no object with a destructor, and the error callback builds its message
// in a function that has returned before the jump, so no C++ object is ever jumped over.
// Failed writes to the file never jump: the write callback records the first failure and
// lets libpng carry on into nothing, and every later call returns at once.

namespace loopfinder {

namespace {

// One IDAT chunk per this many compressed bytes, handed to the file in one write.
constexpr std::size_t kIdatBytes = 1 << 20;
// libpng also writes pieces of a few bytes (chunk lengths, types and CRCs); those are
// gathered here and go out with the next large write.
constexpr std::size_t kHeldBytes = 64 << 10;
// libpng refuses pictures over a million rows unless told otherwise; the PNG format
// allows 2^31 - 1.
constexpr png_uint_32 kLargestDimension = 0x7fffffff;

std::string describeOsError(int error) {
    return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

}  // namespace

struct PngStream {
    std::string path;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int fd = -1;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string error;
    std::uint32_t rows_written = 0;
    std::unique_ptr<std::uint8_t[]> held = std::make_unique<std::uint8_t[]>(kHeldBytes);
    std::size_t held_used = 0;
};

namespace {

void recordFailure(PngStream& stream, const char* action, const std::string& reason) {
    if (stream.error.empty()) {
        stream.error = std::string("cannot ") + action + " " + stream.path + ": " + reason;
    }
}

void recordPngError(PngStream& stream, const char* message) {
    recordFailure(stream, "encode", message);
}

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    recordPngError(*static_cast<PngStream*>(png_get_error_ptr(png)), message);
    png_longjmp(png, 1);
}

// Nothing the encoder warns about concerns the picture, and stderr belongs to the program.
void onPngWarning(png_structp, png_const_charp) {}

void writeOut(PngStream& stream, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(stream.fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written == 0) {
            recordFailure(stream, "write", "the write made no progress");
            return;
        } else if (errno != EINTR) {
            recordFailure(stream, "write", describeOsError(errno));
            return;
        }
    }
}

void writeHeld(PngStream& stream) {
    writeOut(stream, stream.held.get(), stream.held_used);
    stream.held_used = 0;
}

void onPngWrite(png_structp png, png_bytep data, std::size_t size) {
    PngStream& stream = *static_cast<PngStream*>(png_get_io_ptr(png));
    if (!stream.error.empty()) {
        return;
    }
    if (size > kHeldBytes - stream.held_used) {
        writeHeld(stream);
        if (size >= kHeldBytes) {
            writeOut(stream, data, size);
            return;
        }
    }
    std::memcpy(stream.held.get() + stream.held_used, data, size);
    stream.held_used += size;
}

// Held bytes go out when the image ends.
void onPngFlush(png_structp) {}

bool guardedWriteHeader(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height,
                        int filters) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    return true;
}

// Stops early once a write has failed: whatever follows would only go nowhere.
bool guardedWriteRows(png_structp png, const std::uint8_t* rgb, std::size_t row_bytes,
                      std::uint32_t row_count, const std::string& error) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    for (std::uint32_t row = 0; row < row_count && error.empty(); ++row) {
        png_write_row(png, rgb + row * row_bytes);
    }
    return error.empty();
}

bool guardedWriteEnd(png_structp png) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

PngCompression graphPngCompression() {
    return {PNG_FILTER_NONE, 1, Z_DEFAULT_STRATEGY, 7};
}

void PngStreamDeleter::operator()(PngStream* stream) const {
    png_destroy_write_struct(&stream->png, &stream->info);
    if (stream->fd >= 0) {
        ::close(stream->fd);
    }
    delete stream;
}

PngStreamPtr openPngStream(const std::string& path, std::uint32_t width, std::uint32_t height,
                           std::string& error, const PngCompression& compression) {
    PngStreamPtr stream(new PngStream{});
    stream->path = path;
    stream->width = width;
    stream->height = height;
    stream->png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, stream.get(), onPngError, onPngWarning);
    if (stream->png != nullptr) {
        stream->info = png_create_info_struct(stream->png);
    }
    if (stream->info == nullptr) {
        error = "cannot encode " + path + ": out of memory";
        return nullptr;
    }
    png_set_write_fn(stream->png, stream.get(), onPngWrite, onPngFlush);
    png_set_user_limits(stream->png, kLargestDimension, kLargestDimension);
    png_set_compression_buffer_size(stream->png, kIdatBytes);
    png_set_compression_level(stream->png, compression.level);
    png_set_compression_strategy(stream->png, compression.strategy);
    png_set_compression_mem_level(stream->png, compression.mem_level);

    // The header is held in memory, so a picture libpng refuses leaves no file behind.
    if (!guardedWriteHeader(stream->png, stream->info, width, height, compression.filters)) {
        error = stream->error;
        return nullptr;
    }
    stream->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (stream->fd < 0) {
        const int open_error = errno;
        error = "cannot create " + path + ": " + describeOsError(open_error);
        return nullptr;
    }
    return stream;
}

bool writePngRows(PngStream& stream, const std::uint8_t* rgb, std::uint32_t row_count) {
    if (!stream.error.empty()) {
        return false;
    }
    if (row_count > stream.height - stream.rows_written) {
        recordFailure(stream, "encode",
                      std::to_string(stream.rows_written + std::uint64_t{row_count}) +
                          " rows given for a picture of " + std::to_string(stream.height));
        return false;
    }
    if (!guardedWriteRows(stream.png, rgb, std::size_t{stream.width} * 3, row_count,
                          stream.error)) {
        return false;
    }
    stream.rows_written += row_count;
    return true;
}

bool finishPngStream(PngStream& stream) {
    if (!stream.error.empty()) {
        return false;
    }
    if (stream.fd < 0) {
        recordFailure(stream, "write", "the picture was already finished");
        return false;
    }
    if (stream.rows_written != stream.height) {
        recordFailure(stream, "encode",
                      "only " + std::to_string(stream.rows_written) + " of " +
                          std::to_string(stream.height) + " rows were given");
        return false;
    }
    if (!guardedWriteEnd(stream.png) || !stream.error.empty()) {
        return false;
    }
    writeHeld(stream);
    const int fd = stream.fd;
    stream.fd = -1;
    if (::close(fd) != 0) {
        recordFailure(stream, "write", describeOsError(errno));
    }
    return stream.error.empty();
}

const std::string& pngStreamError(const PngStream& stream) {
    return stream.error;
}

std::uint32_t pngStreamRowsWritten(const PngStream& stream) {
    return stream.rows_written;
}

}  // namespace loopfinder
