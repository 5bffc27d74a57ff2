#include "main/elapsed_time.h"

#include <algorithm>
#include <string_view>

#include "common/decimal_text.h"

namespace loopfinder {

namespace {
// Longest text: 20 digits of seconds, a full stop, 9 fraction digits and "s".
constexpr std::size_t kMaxElapsedTimeBytes = 31;
}  // namespace

Duration toDuration(std::chrono::steady_clock::duration elapsed) {
    using std::chrono::duration_cast;
    if (elapsed < elapsed.zero()) {
        return {};
    }
    const auto whole_seconds = duration_cast<std::chrono::seconds>(elapsed);
    const auto rest = duration_cast<std::chrono::nanoseconds>(elapsed - whole_seconds);
    return {static_cast<std::uint64_t>(whole_seconds.count()),
            static_cast<std::uint32_t>(rest.count())};
}

std::string format_elapsed_time(const Duration& elapsed_time) {
    const std::uint32_t nanoseconds = elapsed_time.nanoseconds;
    std::uint64_t integer_part = 0;
    std::uint32_t fraction = 0;
    // Place value of the first fraction digit, in nanoseconds: a tenth of the unit.
    std::uint32_t digit_value = 1;
    std::string_view symbol;
    if (elapsed_time.seconds >= 1) {
        integer_part = elapsed_time.seconds;
        fraction = nanoseconds;
        digit_value = 100'000'000;
        symbol = "s";
    } else if (nanoseconds >= 1'000'000) {
        integer_part = nanoseconds / 1'000'000;
        fraction = nanoseconds % 1'000'000;
        digit_value = 100'000;
        symbol = "ms";
    } else if (nanoseconds >= 1'000) {
        integer_part = nanoseconds / 1'000;
        fraction = nanoseconds % 1'000;
        digit_value = 100;
        // The micro sign U+00B5, not the Greek letter mu U+03BC that looks the same.
        symbol = "\xC2\xB5s";
    } else {
        integer_part = nanoseconds;
        symbol = "ns";
    }

    char text[kMaxElapsedTimeBytes];
    char* out = writeDecimal(text, integer_part);
    if (fraction != 0) {
        *out++ = '.';
        // Digit by digit from the top, so leading zeros stay and trailing zeros never appear.
        while (fraction != 0) {
            *out++ = static_cast<char>('0' + fraction / digit_value);
            fraction %= digit_value;
            digit_value /= 10;
        }
    }
    out = std::copy(symbol.begin(), symbol.end(), out);
    return std::string(text, out);
}

}  // namespace loopfinder
