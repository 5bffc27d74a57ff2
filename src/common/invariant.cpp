/*
 * Reports a failed invariant on stderr, flushed before the abort; compiles to nothing where the
 * checks are off.
 */
#include "common/invariant.h"

#if defined(LOOPFINDER_CHECK_INVARIANTS)

#include <cstdio>
#include <cstdlib>

namespace loopfinder {

void failInvariant(const char* file, int line, const char* condition) noexcept {
    std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace loopfinder

#endif
