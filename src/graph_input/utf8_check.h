#pragma once

#include <string_view>

namespace loopfinder {

// Whether `text` as a whole is well-formed UTF-8: no overlong forms, no surrogates
// (U+D800..U+DFFF), nothing above U+10FFFF, no truncated sequence, no stray continuation byte,
// and none of the bytes C0, C1, F5..FF.
bool isValidUtf8(std::string_view text);

}  // namespace loopfinder
