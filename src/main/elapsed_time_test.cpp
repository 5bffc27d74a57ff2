/*
 * Checks the two halves of elapsed-time reporting separately, each with a table of inputs and
 * exact results: the split of a clock duration into seconds and nanoseconds, and the text written
 * for such a pair.
 */
#include "main/elapsed_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace loopfinder {
namespace {

struct FormatCase {
    Duration elapsed;
    std::string text;
};

TEST(FormatElapsedTime, WritesEveryUnitExactlyWithoutRounding) {
    // Values on both sides of each unit change fix where the unit switches. For 1'010 the whole
    // part is 1 and the rest 10; the digit values 100 and 10 then give 0 and 1, and the loop stops
    // at "1.01".
    const std::vector<FormatCase> cases = {
        {{0, 0}, "0ns"},
        {{0, 1}, "1ns"},
        {{0, 999}, "999ns"},
        {{0, 1'000}, "1\xC2\xB5s"},
        {{0, 1'001}, "1.001\xC2\xB5s"},
        {{0, 1'010}, "1.01\xC2\xB5s"},
        {{0, 999'999}, "999.999\xC2\xB5s"},
        {{0, 1'000'000}, "1ms"},
        {{0, 1'500'000}, "1.5ms"},
        {{0, 12'345'678}, "12.345678ms"},
        {{0, 999'999'999}, "999.999999ms"},
        {{1, 0}, "1s"},
        {{1, 250'000'000}, "1.25s"},
        {{2, 0}, "2s"},
        {{2, 5}, "2.000000005s"},
        {{61, 0}, "61s"},
        {{3'600, 0}, "3600s"},
        // Smallest non-zero fraction digit of each unit, behind a run of kept zeros.
        {{0, 1'000'001}, "1.000001ms"},
        {{0, 100'000'000}, "100ms"},
        {{1, 999'999'999}, "1.999999999s"},
        // The longest text there is: 31 bytes.
        {{std::numeric_limits<std::uint64_t>::max(), 999'999'999},
         "18446744073709551615.999999999s"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(format_elapsed_time(c.elapsed), c.text)
            << c.elapsed.seconds << " s " << c.elapsed.nanoseconds << " ns";
    }
}

TEST(FormatElapsedTime, MicrosecondSymbolIsTheMicroSignNotGreekMu) {
    const std::string text = format_elapsed_time({0, 1'000});
    // Spelled as bytes, since the two characters look alike in source: 31 is "1", C2 B5 the micro
    // sign, 73 "s".
    EXPECT_EQ(text, std::string("\x31\xC2\xB5\x73"));
    EXPECT_EQ(text.find("\xCE\xBC"), std::string::npos);
}

struct ConversionCase {
    std::chrono::steady_clock::duration elapsed;
    Duration expected;
};

TEST(ToDuration, SplitsIntoSecondsAndNanosecondsAndClampsNegativeToZero) {
    using namespace std::chrono_literals;
    // Negative inputs include one with whole seconds, as an unclamped -3 would become a huge
    // unsigned count.
    const std::vector<ConversionCase> cases = {
        {0ns, {0, 0}},       {999'999'999ns, {0, 999'999'999}},
        {1s, {1, 0}},        {2s + 5ns, {2, 5}},
        {1h, {3'600, 0}},    {-1ns, {0, 0}},
        {-3s - 7ns, {0, 0}},
    };
    for (const ConversionCase& c : cases) {
        EXPECT_EQ(toDuration(c.elapsed), c.expected) << c.elapsed.count();
    }
}

}  // namespace
}  // namespace loopfinder
