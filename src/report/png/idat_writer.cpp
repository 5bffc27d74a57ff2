#include "report/png/idat_writer.h"

#include <isa-l/crc.h>

#include <algorithm>

namespace loopfinder {

namespace {

// Writes one IDAT chunk as libpng's png_write_chunk would: length, type, data and the CRC of
// type and data. A tall picture holds hundreds of megabytes of IDAT, and ISA-L's CRC, folded
// with carry-less multiplies, is several times as fast as zlib's tables that libpng would use.
void writeIdatChunk(PngOutput& output, const std::uint8_t* data, std::size_t size) {
    const auto length = static_cast<std::uint32_t>(size);
    const std::uint8_t head[8] = {static_cast<std::uint8_t>(length >> 24),
                                  static_cast<std::uint8_t>(length >> 16),
                                  static_cast<std::uint8_t>(length >> 8),
                                  static_cast<std::uint8_t>(length),
                                  'I',
                                  'D',
                                  'A',
                                  'T'};
    const std::uint32_t crc = crc32_gzip_refl(crc32_gzip_refl(0, head + 4, 4), data, size);
    const std::uint8_t tail[4] = {
        static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
        static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
    writePngBytes(output, head, sizeof head);
    writePngBytes(output, data, size);
    writePngBytes(output, tail, sizeof tail);
}

}  // namespace

void flushIdat(PngOutput& output, std::vector<std::uint8_t>& idat, bool everything) {
    std::size_t sent = 0;
    while (output.error.empty() &&
           (idat.size() - sent >= kIdatBytes || (everything && sent < idat.size()))) {
        const std::size_t size = std::min(kIdatBytes, idat.size() - sent);
        writeIdatChunk(output, idat.data() + sent, size);
        sent += size;
    }
    idat.erase(idat.begin(), idat.begin() + static_cast<std::ptrdiff_t>(sent));
}

}  // namespace loopfinder
