#include "names/file_pair_marks.h"

#include <isa-l/crc64.h>

#include <charconv>

namespace loopfinder::names {
namespace {

constexpr std::string_view kHeaderStart = "# names for the Data.txt of ";
constexpr std::string_view kHeaderMiddle = " bytes with CRC-64 ";
constexpr int kCrcDigits = 16;

}  // namespace

bool hasDataTitle(std::string_view text) {
    return text.starts_with(kDataTitle) &&
           (text.size() == kDataTitle.size() || text[kDataTitle.size()] == '\n');
}

void addToDigest(DataDigest& digest, std::string_view bytes) {
    digest.size += bytes.size();
    digest.crc64 = crc64_ecma_refl(
        digest.crc64, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

DataDigest digestOf(std::string_view bytes) {
    DataDigest digest;
    addToDigest(digest, bytes);
    return digest;
}

std::string namesHeader(const DataDigest& digest) {
    char crc[kCrcDigits + 1];
    const auto written = std::to_chars(crc, crc + kCrcDigits, digest.crc64, 16);
    const std::string_view digits(crc, static_cast<std::size_t>(written.ptr - crc));
    return std::string(kHeaderStart) + std::to_string(digest.size) + std::string(kHeaderMiddle) +
           std::string(kCrcDigits - digits.size(), '0') + std::string(digits);
}

std::optional<DataDigest> readNamesHeader(std::string_view line) {
    if (!line.starts_with(kHeaderStart)) {
        return std::nullopt;
    }
    line.remove_prefix(kHeaderStart.size());
    DataDigest digest;
    const auto size_end = std::from_chars(line.data(), line.data() + line.size(), digest.size);
    if (size_end.ec != std::errc{}) {
        return std::nullopt;
    }
    line.remove_prefix(static_cast<std::size_t>(size_end.ptr - line.data()));
    if (!line.starts_with(kHeaderMiddle)) {
        return std::nullopt;
    }
    line.remove_prefix(kHeaderMiddle.size());
    if (line.size() != kCrcDigits) {
        return std::nullopt;
    }
    for (const char c : line) {
        if (!(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'f')) {
            return std::nullopt;
        }
    }
    std::from_chars(line.data(), line.data() + line.size(), digest.crc64, 16);
    return digest;
}

}  // namespace loopfinder::names
