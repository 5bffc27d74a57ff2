/*
 * Writes an id's digits afresh and counts the leading ones shared with the former text, whose
 * glyphs can be kept.
 */
#include "report/graph/plain_caption.h"

#include <string_view>

#include "common/decimal_text.h"

namespace loopfinder {

std::size_t takeFreshDigits(PlainCaption& caption, NodeId id, bool same_place) {
    char text[kMaxDecimalDigits];
    const std::string_view fresh(text, writeDecimal(text, id));
    std::size_t shared = 0;
    if (same_place) {
        const std::size_t most = std::min(fresh.size(), caption.digits.size());
        while (shared < most && fresh[shared] == caption.digits[shared]) {
            ++shared;
        }
    }
    // Replaced only after the comparison: from 1299 to 1234 the loop counts 2.
    caption.digits.assign(fresh);
    caption.id = id;
    return shared;
}

}  // namespace loopfinder
