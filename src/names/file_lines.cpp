#include "names/file_lines.h"

#include <unistd.h>

#include <optional>

#include "graph_input/line_pieces.h"
#include "graph_input/posix_file.h"

namespace loopfinder::names {

namespace {

int readLines(int fd, std::size_t size, const LineTaker& take_line, std::size_t piece_size) {
    std::size_t number = 0;
    bool stopped = false;
    const std::optional<UnreadableData> unreadable = readLinesInPieces(
        [fd](char* into, std::size_t room) -> std::ptrdiff_t {
            return readRetrying(fd, into, room);
        },
        piece_size, size,
        [&](ReadWindow window, std::size_t) -> std::optional<UnreadableData> {
            std::string_view lines = window.lines;
            // The run at the end of the text is its last line, without a line feed: none when
            // the text ends with one. Every other run ends where a line feed follows it.
            const bool at_end = window.readable_end == lines.data() + lines.size();
            if (at_end && lines.empty()) {
                return std::nullopt;
            }
            for (;;) {
                const std::size_t feed = lines.find('\n');
                if (!take_line(lines.substr(0, feed), ++number)) {
                    stopped = true;
                    // No byte is unreadable: this only ends the reading.
                    return UnreadableData{};
                }
                if (feed == std::string_view::npos) {
                    return std::nullopt;
                }
                lines.remove_prefix(feed + 1);
            }
        });
    return unreadable && !stopped ? unreadable->os_error : 0;
}

}  // namespace

int forEachFileLine(const std::string& path, const LineTaker& take_line, std::size_t piece_size) {
    if (path == "-") {
        return readLines(STDIN_FILENO, 0, take_line, piece_size);
    }
    std::size_t size = 0;
    int error = 0;
    const std::optional<FileDescriptor> file = openForReading(path, size, error);
    if (!file) {
        return error;
    }
    return readLines(file->get(), size, take_line, piece_size);
}

}  // namespace loopfinder::names
