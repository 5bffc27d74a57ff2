/*
 * Reads the lines of a names text in order, then checks them as a whole. The first line must parse
 * as a header; each later one adds an id and its name to the map, or an error at its place. Only
 * when no line failed is everything below the header digested and compared with the digest the
 * header carries.
 */
#include "names/names_file.h"

#include <charconv>
#include <optional>

namespace loopfinder::names {
namespace {

constexpr std::string_view kNoHeader =
    "no header line naming the Data.txt it belongs to: write it again with loopfinder-names data";

constexpr std::string_view kEdited =
    "the names are not the ones written with the header (edited by hand?): write the pair again "
    "with loopfinder-names data";

}  // namespace

NamesFile readNamesFile(std::string_view text) {
    NamesFile file;
    forEachLine(
        text, file.errors,
        [&](std::string_view line, std::size_t number) -> std::optional<SourceError> {
            if (number == 1) {
                if (const std::optional<NamesHeader> header = readNamesHeader(line)) {
                    file.header = *header;
                    return std::nullopt;
                }
                return SourceError{number, 1, std::string(kNoHeader)};
            }
            std::uint64_t id = 0;
            const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), id);
            const std::size_t at = static_cast<std::size_t>(end - line.data());
            // The place where the number ends also gives the error's column: "x\tb" stops at 0,
            // and "2" at 1, which is the line's size, so the size is tested before line[at] is
            // read.
            if (error != std::errc{} || at == line.size() || line[at] != '\t' ||
                at + 1 == line.size()) {
                return SourceError{number, columnOf(line, at),
                                   "expected a node id, a tab and a name"};
            }
            // The name runs from the first tab to the end of the line, later tabs included. A
            // repeated id keeps its first name.
            if (!file.names.emplace(id, std::string(line.substr(at + 1))).second) {
                return SourceError{number, 1, "node id " + std::to_string(id) + " named twice"};
            }
            return std::nullopt;
        });
    if (text.empty()) {
        file.errors.push_back({1, 1, std::string(kNoHeader)});
    } else if (file.errors.empty()) {
        // A header with no line feed after it is checked against an empty body.
        const std::size_t feed = text.find('\n');
        const std::string_view below =
            feed == std::string_view::npos ? std::string_view{} : text.substr(feed + 1);
        if (!(digestOf(below) == file.header.names)) {
            file.errors.push_back({2, 1, std::string(kEdited)});
        }
    }
    return file;
}

}  // namespace loopfinder::names
