#pragma once

// names.txt as loopfinder-names loops reads it: the header line that binds it to the Data.txt
// written with it, then one line per node, its id, a tab and its name.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "names/file_pair_marks.h"
#include "names/name_syntax.h"

namespace loopfinder::names {

struct NamesFile {
    NamesHeader header;
    std::unordered_map<std::uint64_t, std::string> names;
    std::vector<SourceError> errors;
};

// A names.txt without the header (written by hand, or before there was one) is an error at its
// first line: its names cannot be known to belong to any Data.txt. So are names below it that
// are not the ones written with it (edited by hand).
NamesFile readNamesFile(std::string_view text);

}  // namespace loopfinder::names
