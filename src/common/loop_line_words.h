#pragma once

// The words of the list of loops that a run prints on standard output:
//
//   List of loops:
//    • Loop (1, 2, 3, 1) is a cycle
//
// written by the program's report and read back by loopfinder-names, which gives the loops
// their names. Spelled here alone, so that the writer and the reader cannot drift apart.

#include <string_view>

namespace loopfinder {

// The heading above the list, with its line feed.
inline constexpr std::string_view kLoopListHeadingLine = "List of loops:\n";

// The start of a loop's line: one space, the bullet U+2022, one space, "Loop (".
inline constexpr std::string_view kLoopLineLead = " \xE2\x80\xA2 Loop (";

// Between two ids of a loop's line.
inline constexpr std::string_view kLoopIdSeparator = ", ";

// The end of a loop's line after its last id, with its line feed: the verdict of the cycle
// test, and the only one a listed loop can have.
inline constexpr std::string_view kCycleLineEnd = ") is a cycle\n";
inline constexpr std::string_view kNotCycleLineEnd = ") is not a cycle\n";

// The same words as a line read back without its line feed holds them.
constexpr std::string_view withoutLineFeed(std::string_view words) {
    return words.substr(0, words.size() - 1);
}
inline constexpr std::string_view kLoopListHeading = withoutLineFeed(kLoopListHeadingLine);
inline constexpr std::string_view kCycleEnd = withoutLineFeed(kCycleLineEnd);

static_assert(kLoopListHeadingLine.ends_with('\n') && kCycleLineEnd.ends_with('\n'));

}  // namespace loopfinder
