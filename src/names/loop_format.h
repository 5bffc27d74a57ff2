#pragma once

// The forms in which loopfinder-names loops writes the loops: text to read and to give back as
// a chain, CSV for spreadsheets, JSON for scripts, Graphviz DOT to draw.

#include <optional>
#include <string_view>

namespace loopfinder::names {

enum class LoopFormat { text, csv, json, dot };

// The format `word` names: text, csv, json or dot.
std::optional<LoopFormat> loopFormatNamed(std::string_view word);

// What the extension of `path` says: .txt, .csv, .json, .dot or .gv name their format; a file
// without an extension is text. Any other extension says nothing, and `known` is false.
struct PathFormat {
    LoopFormat format = LoopFormat::text;
    bool known = true;
};
PathFormat loopFormatOfPath(std::string_view path);

}  // namespace loopfinder::names
