#pragma once

// LOOPFINDER_ASSERT(condition) states a fact that the code's correctness rests on. Debug and
// sanitizer builds check it and, when it fails, print where and what and abort; Release builds
// drop it whole, without evaluating the condition, so that a fast path pays nothing for it.
// The build defines LOOPFINDER_CHECK_INVARIANTS where the checks are on; Debug builds without
// NDEBUG have them too.

#if !defined(NDEBUG) && !defined(LOOPFINDER_CHECK_INVARIANTS)
#define LOOPFINDER_CHECK_INVARIANTS 1
#endif

#if defined(LOOPFINDER_CHECK_INVARIANTS)

namespace loopfinder {
// Prints "file:line: invariant failed: condition" to stderr and aborts.
[[noreturn]] void failInvariant(const char* file, int line, const char* condition) noexcept;
}  // namespace loopfinder

#define LOOPFINDER_ASSERT(condition)    \
    ((condition) ? static_cast<void>(0) \
                 : ::loopfinder::failInvariant(__FILE__, __LINE__, #condition))

#else

// sizeof keeps the condition compiled (so that it cannot rot) but never evaluated.
#define LOOPFINDER_ASSERT(condition) static_cast<void>(sizeof(!(condition)))

#endif
