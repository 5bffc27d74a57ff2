/*
 * Decodes a PNG file held in memory and checks its structure more strictly than libpng does. The
 * file goes first through a walk over its chunks, then through libpng for the header fields and
 * pixels, and last through zlib for the image data. The zlib pass relies on the chunk walk having
 * accepted the file, since it does not check lengths again.
 */
#include "support/png_image.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace loopfinder {

namespace {

// libpng reports failures by longjmp: the setjmp functions below hold no objects with
// destructors, so nothing is jumped over.

struct MemoryReader {
    // Borrowed from the caller's file buffer, which must outlive the decoding. The offset never
    // passes size.
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

void onRead(png_structp png, png_bytep out, std::size_t size) {
    auto& reader = *static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Comparing with what is left, rather than adding size to the offset, cannot wrap around.
    // png_error does not return, so the copy below runs only when the bytes are there.
    if (size > reader.size - reader.offset) {
        png_error(png, "unexpected end of file");
    }
    std::memcpy(out, reader.data + reader.offset, size);
    reader.offset += size;
}

// Lands in the setjmp of whichever guarded function is running, which then returns false. The
// message is dropped.
[[noreturn]] void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Fills in the header fields as the file has them, then asks for 8-bit RGB rows whatever
// the file holds.
bool guardedReadInfo(png_structp png, png_infop info, PngImage* image) {
    // Each guarded function sets its own jump point, because jumping to one set by a function that
    // has already returned is undefined.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_read_info(png, info);
    image->width = png_get_image_width(png, info);
    image->height = png_get_image_height(png, info);
    image->bit_depth = png_get_bit_depth(png, info);
    image->color_type = png_get_color_type(png, info);
    image->interlace = png_get_interlace_type(png, info);
    // Expanding turns palette entries into RGB, widens small gray samples to 8 bits and makes
    // transparency an alpha channel, which the strip below then removes.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Applies the requests above to the row layout, so that png_get_rowbytes tells the size of the
    // converted rows and not of the stored ones.
    png_read_update_info(png, info);
    return true;
}

bool guardedReadImage(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_read_image(png, rows);
    // Reads on through the chunks after the image data, so an error libpng finds there fails the
    // decoding too.
    png_read_end(png, nullptr);
    return true;
}

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// The chunk types in file order, or nullopt when the bytes are not signature, whole chunks,
// IEND, and the end of the file.
std::optional<std::vector<std::string>> chunkTypes(const std::vector<std::uint8_t>& file) {
    static constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (file.size() < sizeof kSignature || std::memcmp(file.data(), kSignature, 8) != 0) {
        return std::nullopt;
    }
    std::vector<std::string> types;
    std::size_t offset = sizeof kSignature;
    // A chunk is at least 12 bytes: length, type and checksum, 4 each. The offset never passes the
    // file size, so the subtraction cannot wrap.
    while (file.size() - offset >= 12) {
        const std::uint64_t length = bigEndian32(file.data() + offset);
        // The first 12 bytes are known to be there, so only the data has to fit in the rest. A
        // header chunk with 13 bytes of data moves the offset from 8 to 8 + 12 + 13 = 33.
        if (length > 0x7fffffff || file.size() - offset - 12 < length) {
            return std::nullopt;
        }
        types.emplace_back(reinterpret_cast<const char*>(file.data() + offset + 4), 4);
        offset += 12 + length;
        if (types.back() == "IEND") {
            return offset == file.size() ? std::optional(types) : std::nullopt;
        }
    }
    return std::nullopt;
}

// Whether the IDAT chunks hold exactly one zlib stream, whose checksum is right, of
// `expected` bytes. libpng stops reading once it has every row, so it checks neither.
bool imageDataIsWhole(const std::vector<std::uint8_t>& file, std::uint64_t expected) {
    z_stream inflater{};
    if (inflateInit(&inflater) != Z_OK) {
        return false;
    }
    // The inflated bytes are overwritten on each round; only their total and the stream's checksum
    // matter.
    std::vector<std::uint8_t> sink(1 << 16);
    int status = Z_OK;
    bool trailing = false;
    // The walk goes on after the stream has ended, so that a later IDAT chunk with data is
    // noticed: its input stays unread and counts as trailing.
    for (std::size_t offset = 8; offset + 12 <= file.size() && status != Z_DATA_ERROR;) {
        const std::uint32_t length = bigEndian32(file.data() + offset);
        if (std::memcmp(file.data() + offset + 4, "IDAT", 4) == 0) {
            inflater.next_in = const_cast<std::uint8_t*>(file.data() + offset + 8);
            inflater.avail_in = length;
            while (inflater.avail_in > 0 && status == Z_OK) {
                inflater.next_out = sink.data();
                inflater.avail_out = static_cast<uInt>(sink.size());
                status = inflate(&inflater, Z_NO_FLUSH);
            }
            trailing = trailing || inflater.avail_in > 0;
        }
        offset += 12 + std::size_t{length};
    }
    // zlib reports Z_STREAM_END only once the checksum has matched.
    const bool whole = status == Z_STREAM_END && !trailing && inflater.total_out == expected;
    inflateEnd(&inflater);
    return whole;
}

}  // namespace

std::optional<PngImage> readPngImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    std::optional<std::vector<std::string>> chunks = chunkTypes(file);
    if (!chunks) {
        return std::nullopt;
    }

    PngImage image;
    image.chunks = std::move(*chunks);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    // A failure to create either struct leaves info null, which skips the decoding and still
    // reaches the one cleanup call below.
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    MemoryReader reader{file.data(), file.size(), 0};
    bool decoded = false;
    if (info != nullptr) {
        png_set_read_fn(png, &reader, onRead);
        // Lifts libpng's default limits on width and height, which would otherwise turn away very
        // large pictures.
        png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
        if (guardedReadInfo(png, info, &image)) {
            const std::size_t row_bytes = std::size_t{image.width} * 3;
            // The row pointers below leave exactly this much room per row, so any other row size
            // would make libpng write past it.
            if (png_get_rowbytes(png, info) == row_bytes) {
                image.rgb.resize(row_bytes * image.height);
                std::vector<png_bytep> rows(image.height);
                for (std::uint32_t y = 0; y < image.height; ++y) {
                    rows[y] = image.rgb.data() + y * row_bytes;
                }
                decoded = guardedReadImage(png, rows.data());
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    // Each stored row starts with a filter byte, so an uninterlaced 8-bit RGB picture 10 wide and
    // 4 high must inflate to 4 * (10 * 3 + 1) = 124 bytes.
    decoded = decoded && imageDataIsWhole(file, std::uint64_t{image.height} *
                                                    (std::uint64_t{image.width} * 3 + 1));
    return decoded ? std::optional(std::move(image)) : std::nullopt;
}

// Outside the picture (an empty one included) it throws, which fails the calling test
// rather than reading past the pixels.
std::array<std::uint8_t, 3> pixel(const PngImage& image, std::uint32_t x, std::uint32_t y) {
    if (x >= image.width || y >= image.height ||
        image.rgb.size() != std::size_t{image.height} * image.width * 3) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") outside a " + std::to_string(image.width) + " by " +
                                std::to_string(image.height) + " picture");
    }
    // In a picture 10 wide, x = 2 and y = 1 give byte (10 + 2) * 3 = 36.
    const std::uint8_t* at = image.rgb.data() + (std::size_t{y} * image.width + x) * 3;
    return {at[0], at[1], at[2]};
}

}  // namespace loopfinder
