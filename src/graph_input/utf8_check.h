#pragma once

#include <cstddef>
#include <string_view>

namespace loopfinder {

// Whether `text` as a whole is well-formed UTF-8: no overlong forms, no surrogates
// (U+D800..U+DFFF), nothing above U+10FFFF, no truncated sequence, no stray continuation byte,
// and none of the bytes C0, C1, F5..FF.
bool isValidUtf8(std::string_view text);

// Where the first byte of `text` lies that does not begin a well-formed sequence, or the size of
// `text` when there is none. A byte at a time: for messages, once isValidUtf8 has said no.
std::size_t firstInvalidUtf8Byte(std::string_view text);

// How many characters (code points) `text`, well-formed UTF-8, holds.
std::size_t countUtf8Characters(std::string_view text);

}  // namespace loopfinder
