#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace loopfinder {

// A span of time that is never negative. `nanoseconds` stays below one second, so every
// span has exactly one representation.
struct Duration {
    std::uint64_t seconds = 0;
    std::uint32_t nanoseconds = 0;

    friend bool operator==(const Duration&, const Duration&) = default;
};

// A clock reading that went backwards counts as no time at all rather than wrapping round.
Duration toDuration(std::chrono::steady_clock::duration elapsed);

// Exact human-readable form such as "12.345678ms" or "2s": the largest unit of s, ms, µs
// and ns that the span reaches, and every non-zero nanosecond digit; never rounded.
std::string format_elapsed_time(const Duration& elapsed_time);

}  // namespace loopfinder
