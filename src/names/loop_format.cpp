/*
 * Turns a format's word or an output path's extension into a LoopFormat by searching two constant
 * tables in order. The two lookups share no state and differ in strictness: a word has to match
 * exactly and gives nothing otherwise, while an extension is lowered first and a miss still gives
 * text, marked as not known.
 */
#include "names/loop_format.h"

#include <string>
#include <utility>

namespace loopfinder::names {
namespace {

constexpr std::pair<std::string_view, LoopFormat> kFormatWords[] = {{"text", LoopFormat::text},
                                                                    {"csv", LoopFormat::csv},
                                                                    {"json", LoopFormat::json},
                                                                    {"dot", LoopFormat::dot}};

// Compared after lowering, so an entry here has to be in lower case, with its dot.
constexpr std::pair<std::string_view, LoopFormat> kExtensions[] = {{".txt", LoopFormat::text},
                                                                   {".csv", LoopFormat::csv},
                                                                   {".json", LoopFormat::json},
                                                                   {".dot", LoopFormat::dot},
                                                                   {".gv", LoopFormat::dot}};

}  // namespace

std::optional<LoopFormat> loopFormatNamed(std::string_view word) {
    for (const auto& [name, format] : kFormatWords) {
        if (word == name) {
            return format;
        }
    }
    return std::nullopt;
}

// Extensions in any case: LOOPS.CSV is CSV.
PathFormat loopFormatOfPath(std::string_view path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is the file name. Cutting the
    // directories first keeps the dot of "a.b/loops" from counting as an extension.
    const std::string_view file = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = file.find_last_of('.');
    // A leading dot makes a hidden file, not an extension.
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    // The extension keeps its dot: "loops.csv.bak" gives ".bak", and "loops." gives "." alone,
    // which no table entry matches.
    std::string extension(file.substr(dot));
    for (char& c : extension) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (const auto& [known, format] : kExtensions) {
        if (extension == known) {
            return {format, true};
        }
    }
    return {LoopFormat::text, false};
}

}  // namespace loopfinder::names
