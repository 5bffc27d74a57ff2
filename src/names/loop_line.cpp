/*
 * Recognises a loop line by its fixed start and end, then walks the text between them, taking an
 * id and a separator by turns until the id that stops exactly at the end. The caller's vector is
 * emptied on each call, even for a line that is no loop, and after an error it holds the ids read
 * before the bad place.
 */
#include "names/loop_line.h"

#include <charconv>

#include "common/loop_line_words.h"

namespace loopfinder::names {

LoopLine readLoopLine(std::string_view line, std::size_t line_number,
                      std::vector<std::uint64_t>& ids) {
    LoopLine read;
    ids.clear();
    if (!line.starts_with(kLoopLineLead) || !line.ends_with(kCycleEnd)) {
        return read;
    }
    read.is_loop = true;
    // Parsing stops before the closing words, so they are never taken for part of an id.
    const char* const end = line.data() + line.size() - kCycleEnd.size();
    const char* at = line.data() + kLoopLineLead.size();
    while (true) {
        std::uint64_t id = 0;
        const auto [stop, error] = std::from_chars(at, end, id);
        // Covers a missing number as well as one too large for 64 bits; `at` has not moved, so the
        // column is where the id should start.
        if (error != std::errc{}) {
            read.error =
                SourceError{line_number, columnOf(line, static_cast<std::size_t>(at - line.data())),
                            "expected a node id"};
            return read;
        }
        ids.push_back(id);
        at = stop;
        if (at == end) {
            return read;
        }
        if (std::string_view(at, static_cast<std::size_t>(end - at))
                .starts_with(kLoopIdSeparator)) {
            at += kLoopIdSeparator.size();
        } else {
            read.error =
                SourceError{line_number, columnOf(line, static_cast<std::size_t>(at - line.data())),
                            "expected \"" + std::string(kLoopIdSeparator) + "\""};
            return read;
        }
    }
}

}  // namespace loopfinder::names
