#include "support/whole_file_read.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "common/mapped_pages.h"
#include "graph_input/posix_file.h"
#include "graph_input/utf8_check.h"

namespace loopfinder {

namespace {

// Stands in for a file that cannot be read; it holds neither ':' nor ',', so it parses to
// nothing.
constexpr std::string_view kUnreadableText = "not ok";

// Buffer size for files whose size fstat cannot tell (pipes, character devices).
constexpr std::size_t kUnsizedReadChunk = 64 * 1024;

std::optional<std::string> readWholeFile(const std::string& file_path) {
    std::size_t size = 0;
    const std::optional<FileDescriptor> file = openForReading(file_path, size);
    if (!file) {
        return std::nullopt;
    }
    // One byte beyond the size fstat reports lets the read that meets the end of file land
    // in the buffer without growing it first.
    const std::size_t capacity = size > 0 ? size + 1 : kUnsizedReadChunk;
    std::string content;
    content.reserve(capacity);
    adviseHugePages(content.data(), capacity);
    content.resize(capacity);
    std::size_t used = 0;
    for (;;) {
        if (used == content.size()) {
            content.resize(content.size() * 2);  // grew since fstat, or unsized
        }
        const ssize_t got = readRetrying(file->get(), content.data() + used, content.size() - used);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            return std::nullopt;
        }
        used += static_cast<std::size_t>(got);
    }
    content.resize(used);
    return content;
}

}  // namespace

std::string readFileString(const std::string& file_path) {
    std::optional<std::string> content = readWholeFile(file_path);
    if (!content || !isValidUtf8(*content)) {
        return std::string(kUnreadableText);
    }
    return std::move(*content);
}

}  // namespace loopfinder
