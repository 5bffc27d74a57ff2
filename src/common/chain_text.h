#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/decimal_text.h"
#include "common/graph_types.h"

namespace loopfinder {

// The chain's ids written once, each followed by `separator`, with where each id's text
// starts: the ids of any stretch of the chain, separators included, are one slice of it, so
// the trace and the report print stretches without formatting a number again.
struct ChainText {
    std::string text;
    std::vector<std::size_t> starts;  // one per position, and the end of the text

    std::string_view slice(std::size_t from, std::size_t to) const {
        return std::string_view(text).substr(starts[from], starts[to] - starts[from]);
    }
};

inline ChainText writeChainText(const Chain& chain, std::string_view separator) {
    ChainText out;
    out.text.reserve(chain.size() * (3 + separator.size()));
    out.starts.reserve(chain.size() + 1);
    for (const NodeId id : chain) {
        out.starts.push_back(out.text.size());
        appendDecimal(out.text, id);
        out.text += separator;
    }
    out.starts.push_back(out.text.size());
    return out;
}

}  // namespace loopfinder
