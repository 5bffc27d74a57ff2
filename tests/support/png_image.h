#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace loopfinder {

// A PNG file as the tests look at it: its header fields, the type of every chunk in file
// order, and its pixels decoded to packed 8-bit RGB.
struct PngImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 0;
    int color_type = 0;
    int interlace = 0;
    std::vector<std::string> chunks;
    std::vector<std::uint8_t> rgb;  // height × width × 3 bytes
};

// Null when the file cannot be read, is not a well-formed sequence of chunks ending with
// IEND and nothing after it, libpng cannot decode it, or its image data is not exactly one
// zlib stream of the picture's rows with the right checksum.
std::optional<PngImage> readPngImage(const std::string& path);

std::array<std::uint8_t, 3> pixel(const PngImage& image, std::uint32_t x, std::uint32_t y);

}  // namespace loopfinder
