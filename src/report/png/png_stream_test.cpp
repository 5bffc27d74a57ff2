#include "report/png/png_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/png_image.h"
#include "support/scratch_directory.h"
#include "support/zlib_run_deflater.h"

namespace loopfinder {
namespace {

namespace fs = std::filesystem;

// Rows in runs of `repeat` equal rows, each run random: deflate meets both rows that repeat the
// one above and rows that do not, and calls of fewer rows than a run repeat the call before.
std::vector<std::uint8_t> pictureRows(std::uint32_t width, std::uint32_t height,
                                      std::uint32_t repeat) {
    std::mt19937 random(width * 31 + height);
    std::uniform_int_distribution<int> byte(0, 255);
    const std::size_t row_bytes = std::size_t{width} * 3;
    std::vector<std::uint8_t> rgb(row_bytes * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = rgb.data() + y * row_bytes;
        if (y % repeat != 0) {
            std::copy_n(row - row_bytes, row_bytes, row);
            continue;
        }
        std::generate_n(row, row_bytes, [&] { return static_cast<std::uint8_t>(byte(random)); });
    }
    return rgb;
}

// Hands the rows over rows_per_call at a time; false at the first refusal.
bool writeInCalls(PngStream& stream, const std::vector<std::uint8_t>& rgb, std::uint32_t width,
                  std::uint32_t height, std::uint32_t rows_per_call) {
    for (std::uint32_t y = 0; y < height; y += rows_per_call) {
        if (!writePngRows(stream, rgb.data() + std::size_t{y} * width * 3,
                          std::min(rows_per_call, height - y))) {
            return false;
        }
    }
    return true;
}

TEST(PngStream, PicturesReadBackAsWrittenWithOnlyHeaderDataAndEnd) {
    struct Case {
        const char* name;
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t repeat;
        std::uint32_t rows_per_call;
        std::size_t least_idat_chunks;
    };
    const std::vector<Case> cases = {
        // Rows handed over unevenly, the last call short.
        {"Small", 7, 5, 2, 2, 1},
        // Several megabytes of compressed data, so several IDAT chunks.
        {"ManyChunks", 800, 3000, 2, 40, 2},
        // Calls that repeat the one before, whose compressed bytes are copied, among calls
        // that do not; the last call repeats the start of the one before but is shorter.
        {"RepeatedCalls", 64, 2003, 20, 5, 1},
        // Taller than libpng accepts unless told otherwise, as a long report is.
        {"TallerThanAMillionRows", 1, 1'100'000, 9, 4096, 1},
    };
    // What graph.png is written with, and zlib, the reference.
    const std::vector<PngCompression> compressions = {
        graphPngCompression(),
        PngCompression{1, 0, 7, startZlibRunDeflater},
    };
    for (const Case& c : cases) {
        for (const PngCompression& compression : compressions) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(compression.start == startZlibRunDeflater ? "zlib" : "ISA-L");
            const ScratchDirectory scratch("png_stream_test");
            const std::string path = scratch.file("graph.png");
            const std::vector<std::uint8_t> rgb = pictureRows(c.width, c.height, c.repeat);

            std::string error;
            PngStreamPtr stream = openPngStream(path, c.width, c.height, error, compression);
            ASSERT_NE(stream, nullptr) << error;
            ASSERT_TRUE(writeInCalls(*stream, rgb, c.width, c.height, c.rows_per_call))
                << pngStreamError(*stream);
            ASSERT_TRUE(finishPngStream(*stream)) << pngStreamError(*stream);
            EXPECT_EQ(pngStreamRowsWritten(*stream), c.height);

            const std::optional<PngImage> image = readPngImage(path);
            ASSERT_TRUE(image.has_value());
            EXPECT_EQ(image->width, c.width);
            EXPECT_EQ(image->height, c.height);
            EXPECT_EQ(image->bit_depth, 8);
            EXPECT_EQ(image->color_type, 2);
            EXPECT_EQ(image->interlace, 0);
            ASSERT_GE(image->chunks.size(), 2 + c.least_idat_chunks);
            EXPECT_EQ(image->chunks.front(), "IHDR");
            EXPECT_EQ(image->chunks.back(), "IEND");
            EXPECT_TRUE(std::all_of(image->chunks.begin() + 1, image->chunks.end() - 1,
                                    [](const std::string& type) { return type == "IDAT"; }));
            // Compared whole but not printed: a mismatch would dump megabytes.
            EXPECT_TRUE(image->rgb == rgb);
            const std::uint32_t x = c.width - 1;
            const std::uint32_t y = c.height - 1;
            const std::uint8_t* last = rgb.data() + (std::size_t{y} * c.width + x) * 3;
            EXPECT_EQ(pixel(*image, x, y),
                      (std::array<std::uint8_t, 3>{last[0], last[1], last[2]}));
        }
    }
}

// Rows handed over as known repeats read back as written: a run equal to the one before is
// its copy, and one of another size than the run before is encoded afresh.
TEST(PngStream, KnownRepeatsReadBackAsWritten) {
    const ScratchDirectory scratch("png_stream_test");
    const std::string path = scratch.file("graph.png");
    // Rows 0-1 alike, 2-3 alike, 4-5 alike, 6-7 alike, each pair unlike the others.
    const std::vector<std::uint8_t> rgb = pictureRows(7, 9, 2);
    const std::size_t row_bytes = 7 * 3;
    std::string error;
    PngStreamPtr stream = openPngStream(path, 7, 9, error);
    ASSERT_NE(stream, nullptr) << error;
    EXPECT_TRUE(writeRepeatedPngRows(*stream, rgb.data(), 1));  // nothing before it
    EXPECT_TRUE(writeRepeatedPngRows(*stream, rgb.data() + row_bytes, 1));
    EXPECT_TRUE(writePngRows(*stream, rgb.data() + 2 * row_bytes, 2));
    EXPECT_TRUE(writeRepeatedPngRows(*stream, rgb.data() + 4 * row_bytes, 3));  // other size
    EXPECT_TRUE(writePngRows(*stream, rgb.data() + 7 * row_bytes, 2));
    ASSERT_TRUE(finishPngStream(*stream)) << pngStreamError(*stream);
    const std::optional<PngImage> image = readPngImage(path);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(image->rgb == rgb);
}

// A call with no rows adds nothing, whether it comes first, when nothing was deflated yet,
// or between other calls.
TEST(PngStream, CallsWithNoRowsAddNothing) {
    const ScratchDirectory scratch("png_stream_test");
    const std::string path = scratch.file("graph.png");
    const std::vector<std::uint8_t> rgb = pictureRows(5, 6, 2);
    std::string error;
    PngStreamPtr stream = openPngStream(path, 5, 6, error);
    ASSERT_NE(stream, nullptr) << error;
    EXPECT_TRUE(writePngRows(*stream, rgb.data(), 0));
    EXPECT_TRUE(writePngRows(*stream, rgb.data(), 2));
    EXPECT_TRUE(writePngRows(*stream, rgb.data(), 0));
    EXPECT_TRUE(writePngRows(*stream, rgb.data() + 2 * 5 * 3, 4));
    ASSERT_TRUE(finishPngStream(*stream)) << pngStreamError(*stream);
    const std::optional<PngImage> image = readPngImage(path);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(image->rgb == rgb);
}

TEST(PngStream, ReplacesAnExistingFileWhole) {
    const ScratchDirectory scratch("png_stream_test");
    const std::string path = scratch.file("graph.png");
    std::ofstream(path) << std::string(1 << 20, 'x');

    std::string error;
    PngStreamPtr stream = openPngStream(path, 4, 4, error);
    ASSERT_NE(stream, nullptr) << error;
    ASSERT_TRUE(writePngRows(*stream, pictureRows(4, 4, 1).data(), 4));
    ASSERT_TRUE(finishPngStream(*stream)) << pngStreamError(*stream);

    EXPECT_LT(fs::file_size(path), 1000u);
    EXPECT_TRUE(readPngImage(path).has_value());
}

TEST(PngStream, FailedOpenReturnsNullNamingTheFileAndCreatesNone) {
    struct Case {
        const char* name;
        const char* file;  // within the scratch directory; empty for the directory itself
        std::uint32_t width;
        const char* action;
        const char* reason;  // empty where libpng words it
    };
    const std::vector<Case> cases = {
        {"MissingDirectory", "missing/graph.png", 4, "create",
         "No such file or directory (os error 2)"},
        {"PathIsADirectory", "", 4, "create", "Is a directory (os error 21)"},
        // libpng refuses the header before the file is touched.
        {"ZeroWidth", "graph.png", 0, "encode", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDirectory scratch("png_stream_test");
        const std::string path = scratch.file(c.file);
        const std::string named = std::string("cannot ") + c.action + " " + path + ": ";

        std::string error;
        EXPECT_EQ(openPngStream(path, c.width, 10, error), nullptr);
        EXPECT_TRUE(error.starts_with(named + c.reason)) << error;
        EXPECT_GT(error.size(), named.size()) << error;
        EXPECT_FALSE(fs::is_regular_file(path));
    }
}

// A full disk shows at the first large write; from then on nothing more is attempted and
// the first diagnostic stays.
TEST(PngStream, FullDiskFailsAndStaysFailed) {
    constexpr std::uint32_t kWidth = 800;
    constexpr std::uint32_t kHeight = 1000;
    const std::vector<std::uint8_t> rgb = pictureRows(kWidth, kHeight, 1);
    const std::string expected = "cannot write /dev/full: No space left on device (os error 28)";

    std::string error;
    PngStreamPtr stream = openPngStream("/dev/full", kWidth, kHeight, error);
    ASSERT_NE(stream, nullptr) << error;
    EXPECT_FALSE(writeInCalls(*stream, rgb, kWidth, kHeight, 100));
    EXPECT_EQ(pngStreamError(*stream), expected);

    const std::uint32_t rows_at_failure = pngStreamRowsWritten(*stream);
    EXPECT_LT(rows_at_failure, kHeight);
    EXPECT_FALSE(writePngRows(*stream, rgb.data(), 1));
    EXPECT_EQ(pngStreamRowsWritten(*stream), rows_at_failure);
    EXPECT_FALSE(finishPngStream(*stream));
    EXPECT_EQ(pngStreamError(*stream), expected);
}

// An image must hold exactly its height in rows; anything else would be a broken file.
TEST(PngStream, RowsBeyondOrShortOfTheHeightFail) {
    const ScratchDirectory scratch("png_stream_test");
    const std::string path = scratch.file("graph.png");
    const std::vector<std::uint8_t> rgb = pictureRows(3, 5, 1);
    std::string error;

    PngStreamPtr beyond = openPngStream(path, 3, 4, error);
    ASSERT_NE(beyond, nullptr) << error;
    EXPECT_TRUE(writePngRows(*beyond, rgb.data(), 3));
    EXPECT_FALSE(writePngRows(*beyond, rgb.data(), 2));
    EXPECT_EQ(pngStreamError(*beyond),
              "cannot encode " + path + ": 5 rows given for a picture of 4");
    EXPECT_FALSE(writePngRows(*beyond, rgb.data(), 1));
    EXPECT_FALSE(finishPngStream(*beyond));

    PngStreamPtr short_of = openPngStream(path, 3, 4, error);
    ASSERT_NE(short_of, nullptr) << error;
    EXPECT_TRUE(writePngRows(*short_of, rgb.data(), 3));
    EXPECT_FALSE(finishPngStream(*short_of));
    EXPECT_EQ(pngStreamError(*short_of), "cannot encode " + path + ": only 3 of 4 rows were given");
}

}  // namespace
}  // namespace loopfinder
