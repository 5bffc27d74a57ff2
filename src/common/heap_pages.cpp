#include "common/heap_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>

#include "common/mapped_pages.h"

namespace loopfinder {

void giveHeapHugePages() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // glibc's largest threshold on 64-bit systems; a growth of the heap is one area of its own.
    constexpr int kHeapRoom = 32 << 20;
    // Larger than the heap's first room, so that it grows now, by kHeapRoom beyond this.
    constexpr std::size_t kProbe = 512 * 1024;
    // Under an address-space limit the heap keeps its own ways: its room would count against
    // the limit before any of it is used.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY) {
        return;
    }
    if (::mallopt(M_MMAP_THRESHOLD, kHeapRoom) == 0 || ::mallopt(M_TOP_PAD, kHeapRoom) == 0) {
        return;
    }
    char* const probe = static_cast<char*>(std::malloc(kProbe));
    if (probe == nullptr) {
        return;
    }
    char* const end = static_cast<char*>(::sbrk(0));
    // Another allocator's block lies elsewhere: only a block below the break is the heap's.
    if (probe < end && static_cast<std::size_t>(end - probe) <= 2 * std::size_t{kHeapRoom}) {
        adviseHugePages(probe, static_cast<std::size_t>(end - probe));
    }
    std::free(probe);
#endif
}

}  // namespace loopfinder
