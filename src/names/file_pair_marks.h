#pragma once

// The two marks that make Data.txt and names.txt one pair. Data.txt begins with a title line
// that says loopfinder-names wrote it (loopfinder ignores it: it holds neither a colon nor a
// comma), so that a Data.txt written by hand is never replaced unasked. names.txt begins with a
// header line that holds the size and the CRC-64 of the Data.txt written with it, so that the
// names of one graph are never given to the loops of another, and those of the names that follow
// it, so that names edited by hand are never taken for the graph's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace loopfinder::names {

// Data.txt's first line, without its line feed.
inline constexpr std::string_view kDataTitle =
    "Written by loopfinder-names; the names of its node ids are in names.txt";

// Whether `text`, a Data.txt's bytes, starts with the title line.
bool hasDataTitle(std::string_view text);

// What names.txt's header holds of a stretch of bytes: their size and their CRC-64 (the
// CRC-64/XZ of ECMA-182, reflected, as xz computes it).
struct DataDigest {
    std::uint64_t size = 0;
    std::uint64_t crc64 = 0;
};

// The digest of `bytes` appended to those already in `digest`: a Data.txt read or written a
// piece at a time gives the same digest as the whole.
void addToDigest(DataDigest& digest, std::string_view bytes);

DataDigest digestOf(std::string_view bytes);

// The digest as the header words it: "1234 bytes with CRC-64 995dc9bbdf1939fa".
std::string digestText(const DataDigest& digest);

// What names.txt's header holds: the digest of the Data.txt written with it, and that of the
// lines of names that follow the header (all the bytes after its line feed).
struct NamesHeader {
    DataDigest data;
    DataDigest names;
};

// names.txt's first line, without its line feed: "# names for the Data.txt of 1234 bytes with
// CRC-64 995dc9bbdf1939fa; 567 bytes of names below with CRC-64 0123456789abcdef".
std::string namesHeader(const NamesHeader& header);

// What a names.txt header line (without its line feed) holds, or none when `line` is no such
// header.
std::optional<NamesHeader> readNamesHeader(std::string_view line);

inline bool operator==(const DataDigest& a, const DataDigest& b) {
    return a.size == b.size && a.crc64 == b.crc64;
}

inline bool operator==(const NamesHeader& a, const NamesHeader& b) {
    return a.data == b.data && a.names == b.names;
}

}  // namespace loopfinder::names
