// libFuzzer target for the PNG stream: the input is a recipe for a picture handed over in
// bands (fresh rows, a band that repeats the one before, a shorter or slightly changed copy
// of it, plain colour, empty bands) with any zlib or ISA-L settings. Whatever the recipe, the
// file read back holds exactly the rows given, as one zlib stream with the right checksum in
// IDAT chunks between IHDR and IEND; a recipe that gives rows beyond the height, or stops short
// of it, fails with a diagnostic and never claims a finished picture.
//
// The file lives in memory (memfd), named through /proc/self/fd, so nothing touches a disk.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "report/png/isal_run_deflater.h"
#include "report/png/png_stream.h"
#include "support/png_image.h"
#include "support/zlib_run_deflater.h"

namespace {

using loopfinder::PngCompression;

// Keeps one input's work small, some eighty thousand pixels at most, for many runs a second.
constexpr std::uint32_t kMostWidth = 256;
constexpr std::uint32_t kMostRows = 320;
constexpr std::size_t kMostBands = 48;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Reads the input a byte at a time, with zero once it runs out.
class Recipe {
  public:
    Recipe(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    unsigned next() { return at_ < size_ ? data_[at_++] : 0; }
    unsigned next16() { return next() | (next() << 8); }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct Band {
    std::uint32_t rows;
    std::vector<std::uint8_t> rgb;  // rows × width × 3 bytes
};

std::vector<Band> bandsOf(Recipe& recipe, std::uint32_t width) {
    const std::size_t row_bytes = std::size_t{width} * 3;
    std::vector<Band> bands;
    std::uint32_t total = 0;
    while (recipe.more() && bands.size() < kMostBands && total < kMostRows) {
        const unsigned kind = recipe.next();
        std::uint32_t rows = std::min<std::uint32_t>(recipe.next() % 40, kMostRows - total);
        const Band* previous = bands.empty() ? nullptr : &bands.back();
        Band band;
        switch (kind % 6) {
            case 0: {  // noise that deflate cannot shrink
                std::minstd_rand random(recipe.next16());
                band.rgb.resize(row_bytes * rows);
                for (std::uint8_t& byte : band.rgb) {
                    byte = static_cast<std::uint8_t>(random() >> 8);
                }
                break;
            }
            case 1:  // the band before, again: its compressed bytes are copied
                if (previous != nullptr) {
                    rows = std::min(previous->rows, kMostRows - total);
                    band.rgb.assign(previous->rgb.begin(),
                                    previous->rgb.begin() + row_bytes * rows);
                }
                break;
            case 2:  // the start of the band before
                if (previous != nullptr) {
                    rows = std::min(rows, previous->rows);
                    band.rgb.assign(previous->rgb.begin(),
                                    previous->rgb.begin() + row_bytes * rows);
                }
                break;
            case 3:  // the band before with one byte changed
                if (previous != nullptr && previous->rows > 0) {
                    rows = std::min(previous->rows, kMostRows - total);
                    band.rgb.assign(previous->rgb.begin(),
                                    previous->rgb.begin() + row_bytes * rows);
                    if (!band.rgb.empty()) {
                        band.rgb[recipe.next16() * 131u % band.rgb.size()] ^=
                            static_cast<std::uint8_t>(1 + recipe.next() % 255);
                    }
                }
                break;
            case 4: {  // one colour, as the picture's background
                const std::uint8_t colour[3] = {static_cast<std::uint8_t>(recipe.next()),
                                                static_cast<std::uint8_t>(recipe.next()),
                                                static_cast<std::uint8_t>(recipe.next())};
                band.rgb.resize(row_bytes * rows);
                for (std::size_t k = 0; k < band.rgb.size(); ++k) {
                    band.rgb[k] = colour[k % 3];
                }
                break;
            }
            default:  // the input's own bytes
                band.rgb.resize(row_bytes * rows);
                for (std::uint8_t& byte : band.rgb) {
                    byte = static_cast<std::uint8_t>(recipe.next());
                }
                break;
        }
        band.rows = static_cast<std::uint32_t>(band.rgb.size() / row_bytes);
        total += band.rows;
        bands.push_back(std::move(band));
    }
    return bands;
}

// An in-memory file and the path that opens it again.
struct MemoryFile {
    int fd;
    std::string path;
};

const MemoryFile& memoryFile() {
    static const MemoryFile file = [] {
        const int fd = ::memfd_create("png_stream_fuzz", 0);
        require(fd >= 0);
        return MemoryFile{fd, "/proc/self/fd/" + std::to_string(fd)};
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Recipe recipe(data, size);
    const unsigned ending = recipe.next() % 8;  // 0: a row too many, 1: a row short, else whole
    const std::uint32_t width = 1 + recipe.next16() % kMostWidth;
    // Both deflaters: ISA-L writes graph.png, zlib is what the tests hold it to.
    const bool isal = recipe.next() % 2 == 0;
    const PngCompression compression =
        isal ? PngCompression{static_cast<int>(recipe.next() % 4), 0, 8,
                              loopfinder::startIsalRunDeflater}
             : PngCompression{
                   static_cast<int>(recipe.next() % 10), static_cast<int>(recipe.next() % 5),
                   static_cast<int>(1 + recipe.next() % 9), loopfinder::startZlibRunDeflater};
    const std::vector<Band> bands = bandsOf(recipe, width);
    std::vector<std::uint8_t> picture;
    for (const Band& band : bands) {
        picture.insert(picture.end(), band.rgb.begin(), band.rgb.end());
    }
    const auto rows = static_cast<std::uint32_t>(picture.size() / (std::size_t{width} * 3));
    std::uint32_t height = rows;
    if (ending == 0 && rows > 0) {
        height = rows - 1;
    } else if (ending == 1) {
        height = rows + 1;
    }

    const MemoryFile& file = memoryFile();
    std::string error;
    loopfinder::PngStreamPtr stream =
        loopfinder::openPngStream(file.path, width, height, error, compression);
    if (height == 0) {
        // libpng refuses an empty picture before the file is touched.
        require(stream == nullptr && !error.empty());
        return 0;
    }
    require(stream != nullptr);

    bool all_taken = true;
    std::uint32_t given = 0;
    for (const Band& band : bands) {
        static const std::uint8_t kNoRows[1] = {};
        const bool taken = loopfinder::writePngRows(
            *stream, band.rgb.empty() ? kNoRows : band.rgb.data(), band.rows);
        given += band.rows;
        require(taken == (all_taken && given <= height));
        all_taken = all_taken && taken;
        require(loopfinder::pngStreamError(*stream).empty() == all_taken);
    }
    const bool finished = loopfinder::finishPngStream(*stream);
    require(finished == (height == rows));
    require(finished == loopfinder::pngStreamError(*stream).empty());
    if (!finished) {
        return 0;
    }
    require(loopfinder::pngStreamRowsWritten(*stream) == height);

    const std::optional<loopfinder::PngImage> image = loopfinder::readPngImage(file.path);
    require(image.has_value());
    require(image->width == width && image->height == height);
    require(image->bit_depth == 8 && image->color_type == 2 && image->interlace == 0);
    require(image->chunks.size() >= 3 && image->chunks.front() == "IHDR" &&
            image->chunks.back() == "IEND");
    require(std::all_of(image->chunks.begin() + 1, image->chunks.end() - 1,
                        [](const std::string& type) { return type == "IDAT"; }));
    require(image->rgb == picture);
    return 0;
}
