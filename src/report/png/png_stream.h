#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "report/png/run_deflater.h"

namespace loopfinder {

// graph.png can be 5 million rows tall, far more than fits in memory at once, so it is
// encoded run by run as the picture is drawn, band after band, straight into the file.
//
// Each run of rows is deflated on its own, ending on a full flush, so its compressed bytes
// stand alone in the stream: a run that repeats the one before it (a report line that looks
// like the line above it within the picture's width, the blank bands at the end) is written
// by copying those bytes, and the stream's checksum is carried over with adler32_combine.
// libpng writes the signature, IHDR and IEND; the stream writes the IDAT chunks itself.

// What graph.png is written with: ISA-L's level 1, rows unfiltered. A fast deflater finds a
// background row again one row back and a glyph again wherever it was drawn, so rows need no
// filter, and leaving them unfiltered spares a pass over every byte. png_stream_benchmark on
// the 10,001-line picture, into a file (BM_EncodeReportPicture, CPU time on a busy 2-core
// machine): ISA-L's level 1 takes 0.95 s against 3.3 s for zlib's level 1, into a file of
// 51.0 MB against 47.3 MB; its level 2 takes 1.05 s and saves only 0.2 MB. ISA-L's Adler-32 is
// vectorised as well. zlib stays as the reference the tests hold ISA-L to.
PngCompression graphPngCompression();

struct PngStream;
// Closes the file without ending the image; a picture not finished never replaces the file
// that was there before (see FileReplacement).
struct PngStreamDeleter {
    void operator()(PngStream* stream) const;
};
using PngStreamPtr = std::unique_ptr<PngStream, PngStreamDeleter>;

// Opens the file, to replace whatever is at `path` once finishPngStream has written the whole
// picture, for a width × height 8-bit RGB picture without interlacing, and writes its
// signature and IHDR. On failure returns null and sets `error`; no file is created then.
PngStreamPtr openPngStream(const std::string& path, std::uint32_t width, std::uint32_t height,
                           std::string& error,
                           const PngCompression& compression = graphPngCompression());

// Encodes the next row_count rows of packed RGB, width × 3 bytes each, as one run. A run equal
// to the one before it costs a comparison: its compressed bytes are used again. Once anything
// has failed it does nothing and returns false.
bool writePngRows(PngStream& stream, const std::uint8_t* rgb, std::uint32_t row_count);

// The same, for rows the caller knows to equal the run just before (a report line drawn as the
// line above it): the comparison of a whole band is skipped. Rows of another size than that run
// are encoded as writePngRows would.
bool writeRepeatedPngRows(PngStream& stream, const std::uint8_t* rgb, std::uint32_t row_count);

// Ends the image, closes the file and puts it in place; a full disk may only show when the file
// is closed.
// False when anything failed, or when not every row was written.
bool finishPngStream(PngStream& stream);

// The first failure, naming the file; empty while all is well.
const std::string& pngStreamError(const PngStream& stream);

std::uint32_t pngStreamRowsWritten(const PngStream& stream);

}  // namespace loopfinder
