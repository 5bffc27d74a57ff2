/*
 * Checks both ways of choosing a format: by word, and by a table of paths with the format and the
 * known flag expected of each. The paths cover directories with dots, hidden files, capitals, a
 * bare final dot and doubled extensions.
 */
#include "names/loop_format.h"

#include <gtest/gtest.h>

namespace loopfinder::names {
namespace {

TEST(LoopFormat, ChosenByItsWordOrByTheOutputFilesExtension) {
    EXPECT_EQ(loopFormatNamed("text"), LoopFormat::text);
    EXPECT_EQ(loopFormatNamed("csv"), LoopFormat::csv);
    EXPECT_EQ(loopFormatNamed("json"), LoopFormat::json);
    EXPECT_EQ(loopFormatNamed("dot"), LoopFormat::dot);
    EXPECT_FALSE(loopFormatNamed("svg"));
    // Words are matched in their exact case, unlike extensions: "LOOPS.JSON" below is known.
    EXPECT_FALSE(loopFormatNamed("CSV"));
    struct Case {
        const char* path;
        LoopFormat format;
        bool known;
    };
    const Case cases[] = {
        {"loops.txt", LoopFormat::text, true},      {"out/loops.csv", LoopFormat::csv, true},
        {"LOOPS.JSON", LoopFormat::json, true},     {"a.b/loops.dot", LoopFormat::dot, true},
        {"loops.gv", LoopFormat::dot, true},        {"loops", LoopFormat::text, true},
        {"a.b/loops", LoopFormat::text, true},      {".loops", LoopFormat::text, true},
        {"loops.svg", LoopFormat::text, false},     {"loops.", LoopFormat::text, false},
        {"loops.csv.bak", LoopFormat::text, false},
    };
    for (const Case& c : cases) {
        const PathFormat found = loopFormatOfPath(c.path);
        EXPECT_EQ(found.known, c.known) << c.path;
        // For an unknown extension only the flag is checked, so the format listed in those cases
        // is not tested.
        if (c.known) {
            EXPECT_EQ(found.format, c.format) << c.path;
        }
    }
}

}  // namespace
}  // namespace loopfinder::names
