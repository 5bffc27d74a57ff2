#pragma once

// Data.txt and names.txt written as one pair: each under a temporary name beside it, both
// written whole and synchronised, and only then both renamed into place. A write that fails
// (a full disk, a file-size limit, a stop) leaves the previous pair as it was, and names.txt's
// header holds the digest of the very bytes written to Data.txt, taken as they are written.

#include <cstdint>
#include <span>
#include <string>

#include "names/named_graph.h"

namespace loopfinder::names {

// Whether both files were written; when not, the reason is on standard error. Should the
// second rename fail after the first (the folder's disk failing between the two), the pair
// does not match, and the header of names.txt says so to whoever reads them.
bool writeFilePair(const NamedGraph& graph, std::span<const std::uint64_t> chain,
                   const std::string& data_path, const std::string& names_path);

}  // namespace loopfinder::names
