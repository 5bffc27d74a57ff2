/*
 * Rewrites a loop line as a chain of names in one pass: each id is parsed, looked up in the map
 * and appended in its written form, with an arrow for each separator. The closing id is looked up
 * like the others, so the chain ends with the name it began with. The first bad id or separator
 * ends the pass with an error at its column.
 */
#include "names/loop_names.h"

#include <charconv>

namespace loopfinder::names {
namespace {

constexpr std::string_view kLoopStart = " \xE2\x80\xA2 Loop (";
constexpr std::string_view kLoopEnd = ") is a cycle";

}  // namespace

std::optional<NamedLoop> namedLoop(std::string_view line, std::size_t line_number,
                                   const std::map<std::uint64_t, std::string>& names) {
    if (!line.starts_with(kLoopStart) || !line.ends_with(kLoopEnd)) {
        return std::nullopt;
    }
    NamedLoop loop;
    std::size_t at = kLoopStart.size();
    const std::size_t end = line.size() - kLoopEnd.size();
    while (true) {
        std::uint64_t id = 0;
        const auto [stop, error] = std::from_chars(line.data() + at, line.data() + end, id);
        // A failed parse and an id without a name both end up as names.end(); `error` tells them
        // apart when the message is chosen.
        const auto found = error == std::errc{} ? names.find(id) : names.end();
        if (found == names.end()) {
            // Names already appended are dropped, so a failed loop leaves no partial text.
            loop.text.clear();
            loop.error =
                SourceError{line_number, columnOf(line, at),
                            error == std::errc{} ? "node id " + std::to_string(id) + " has no name"
                                                 : std::string("expected a node id")};
            return loop;
        }
        loop.text += writtenName(found->second);
        at = static_cast<std::size_t>(stop - line.data());
        if (at == end) {
            return loop;
        }
        // The closing words begin with a parenthesis, so a match of two characters cannot run past
        // `end`.
        if (line.substr(at, 2) != ", ") {
            loop.text.clear();
            loop.error = SourceError{line_number, columnOf(line, at), "expected \", \""};
            return loop;
        }
        at += 2;
        loop.text += " -> ";
    }
}

}  // namespace loopfinder::names
