/*
 * Makes and reads the marks that tie a Data.txt to its names.txt. addToDigest builds up a size and
 * CRC-64 over any number of pieces, and namesHeader words two such digests as one line.
 * readNamesHeader takes that line apart in the same order, and gives nothing unless the whole line
 * fits. Writer and reader share the constants below, so a change of wording also stops headers
 * already on disk from being read.
 */
#include "names/file_pair_marks.h"

#include <isa-l/crc64.h>

#include <charconv>

namespace loopfinder::names {
namespace {

constexpr std::string_view kHeaderStart = "# names for the Data.txt of ";
constexpr std::string_view kHeaderMiddle = "; ";
constexpr std::string_view kNamesEnd = " bytes of names below with CRC-64 ";
constexpr std::string_view kDataEnd = " bytes with CRC-64 ";
// 64 bits at four bits a hexadecimal digit.
constexpr std::size_t kCrcDigits = 16;

void appendDigest(std::string& text, const DataDigest& digest, std::string_view between) {
    char crc[kCrcDigits];
    const auto written = std::to_chars(crc, crc + kCrcDigits, digest.crc64, 16);
    const std::size_t digits = static_cast<std::size_t>(written.ptr - crc);
    text += std::to_string(digest.size);
    text += between;
    // to_chars writes no leading zeros, so they are added here: dc9bbdf1939fa has 13 digits and
    // gets three zeros. takeDigest counts on the fixed width.
    text.append(kCrcDigits - digits, '0');
    text.append(crc, digits);
}

// The digest written by appendDigest at the start of `text`, which it then leaves behind.
std::optional<DataDigest> takeDigest(std::string_view& text, std::string_view between) {
    DataDigest digest;
    const auto size_end = std::from_chars(text.data(), text.data() + text.size(), digest.size);
    // Fails when no digit comes first or when the number does not fit 64 bits.
    if (size_end.ec != std::errc{}) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(size_end.ptr - text.data()));
    // The length is checked first, so that all 16 digits can be read below without running past
    // the end.
    if (!text.starts_with(between) || text.size() < between.size() + kCrcDigits) {
        return std::nullopt;
    }
    text.remove_prefix(between.size());
    // from_chars alone would accept capitals and stop quietly at the first character that is no
    // digit, so each one is checked beforehand.
    for (const char c : text.substr(0, kCrcDigits)) {
        if (!(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'f')) {
            return std::nullopt;
        }
    }
    std::from_chars(text.data(), text.data() + kCrcDigits, digest.crc64, 16);
    text.remove_prefix(kCrcDigits);
    return digest;
}

}  // namespace

bool hasDataTitle(std::string_view text) {
    return text.starts_with(kDataTitle) &&
           (text.size() == kDataTitle.size() || text[kDataTitle.size()] == '\n');
}

void addToDigest(DataDigest& digest, std::string_view bytes) {
    digest.size += bytes.size();
    // The CRC so far goes in as the starting value, which lets the next piece carry on where the
    // last one ended.
    digest.crc64 = crc64_ecma_refl(
        digest.crc64, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

DataDigest digestOf(std::string_view bytes) {
    DataDigest digest;
    addToDigest(digest, bytes);
    return digest;
}

std::string digestText(const DataDigest& digest) {
    std::string text;
    appendDigest(text, digest, kDataEnd);
    return text;
}

std::string namesHeader(const NamesHeader& header) {
    std::string text(kHeaderStart);
    appendDigest(text, header.data, kDataEnd);
    text += kHeaderMiddle;
    appendDigest(text, header.names, kNamesEnd);
    return text;
}

// Each step removes what it has read from the front of the view, so the order must match
// namesHeader's.
std::optional<NamesHeader> readNamesHeader(std::string_view line) {
    if (!line.starts_with(kHeaderStart)) {
        return std::nullopt;
    }
    line.remove_prefix(kHeaderStart.size());
    NamesHeader header;
    const std::optional<DataDigest> data = takeDigest(line, kDataEnd);
    if (!data || !line.starts_with(kHeaderMiddle)) {
        return std::nullopt;
    }
    line.remove_prefix(kHeaderMiddle.size());
    const std::optional<DataDigest> names = takeDigest(line, kNamesEnd);
    // Anything left over, even a blank, a carriage return or a 17th digit, makes the line no
    // header.
    if (!names || !line.empty()) {
        return std::nullopt;
    }
    header.data = *data;
    header.names = *names;
    return header;
}

}  // namespace loopfinder::names
