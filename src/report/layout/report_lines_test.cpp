/*
 * Pins down how report text is split into lines and at which line count a picture stops having a
 * height.
 */
#include "report/layout/report_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_panel.h"

namespace loopfinder {
namespace {

TEST(ReportLines, LineRule) {
    struct Case {
        std::string text;
        std::vector<std::string_view> lines;
    };
    // A line feed ends a line, so a lone one gives one empty line and a last piece without one
    // still counts. A carriage return is dropped only right before a line feed.
    const std::vector<Case> cases = {
        {"", {}},
        {"\n", {""}},
        {"List of loops:\n", {"List of loops:"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\n", {"a\rb"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\r\n\r", {"", "\r"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitReportLines(c.text), c.lines) << testing::PrintToString(c.text);
    }
}

TEST(ReportLines, PictureHeightUpToTheThirtyTwoBitPixelCount) {
    EXPECT_EQ(pictureHeight(0), 900u);
    EXPECT_EQ(pictureHeight(1), 940u);
    EXPECT_EQ(pictureHeight(4), 1060u);
    EXPECT_EQ(pictureHeight(134195), 5368700u);
    EXPECT_EQ(pictureHeight(134196), std::nullopt);
    // Cut to 32 bits, these counts would be 0 and 1 and pass as heights 900 and 940.
    EXPECT_EQ(pictureHeight(std::size_t{1} << 32), std::nullopt);
    EXPECT_EQ(pictureHeight((std::size_t{1} << 32) + 1), std::nullopt);
}

}  // namespace
}  // namespace loopfinder
