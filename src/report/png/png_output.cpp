/*
 * Gathers the PNG's bytes in a buffer and writes them to the file in larger pieces. The first
 * failure is kept in the output, and later bytes are then dropped, so callers can carry on and
 * look at the error afterwards.
 */
#include "report/png/png_output.h"

#include <cstring>

#include "common/fd_write.h"
#include "common/os_error.h"

namespace loopfinder {

namespace {

void writeOut(PngOutput& output, const std::uint8_t* data, std::size_t size) {
    const int error = writeAll(output.file.fd, data, size);
    if (error == kWriteMadeNoProgress) {
        recordPngFailure(output, "write", "the write made no progress");
    } else if (error != 0) {
        recordPngFailure(output, "write", describeOsError(error));
    }
}

}  // namespace

void recordPngFailure(PngOutput& output, const char* action, const std::string& reason) {
    // A later failure must not hide the first.
    if (output.error.empty()) {
        output.error = std::string("cannot ") + action + " " + output.path + ": " + reason;
    }
}

void writePngBytes(PngOutput& output, const std::uint8_t* data, std::size_t size) {
    if (!output.error.empty()) {
        return;
    }
    // Held bytes go out first to keep the file's order. A block as large as the buffer then skips
    // it.
    if (size > kHeldPngBytes - output.held_used) {
        writeHeldPngBytes(output);
        if (size >= kHeldPngBytes) {
            writeOut(output, data, size);
            return;
        }
    }
    std::memcpy(output.held.get() + output.held_used, data, size);
    output.held_used += size;
}

void writeHeldPngBytes(PngOutput& output) {
    writeOut(output, output.held.get(), output.held_used);
    // Emptied even after a failed write, so the copy that may follow has room.
    output.held_used = 0;
}

}  // namespace loopfinder
