#include "common/mapped_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "common/invariant.h"

namespace loopfinder {

namespace {

std::size_t pageSize() {
    static const std::size_t size = [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<std::size_t>(page) : std::size_t{4096};
    }();
    return size;
}

// `bytes` rounded up to a multiple of `unit`, a power of two; false when that overflows.
bool roundUp(std::size_t bytes, std::size_t unit, std::size_t& rounded) {
    if (bytes > SIZE_MAX - (unit - 1)) {
        return false;
    }
    rounded = (bytes + unit - 1) & ~(unit - 1);
    return true;
}

// The advice for a whole mapping of our own. It goes on all of it, whole huge pages or not, so
// that the mapping stays one area for the system: mremap moves one area only.
void adviseMapping(char* pages, std::size_t size) {
#ifdef MADV_HUGEPAGE
    ::madvise(pages, size, MADV_HUGEPAGE);
#else
    (void)pages;
    (void)size;
#endif
}

int mapFlags(bool reserve_only) {
    return MAP_PRIVATE | MAP_ANONYMOUS | (reserve_only ? MAP_NORESERVE : 0);
}

char* mapAnywhere(std::size_t bytes, bool reserve_only) {
    void* const pages =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, mapFlags(reserve_only), -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
}

// The size of the mapping for `bytes`: whole pages, and for a large one whole huge pages where
// that adds less than half a huge page.
bool mappingSize(std::size_t bytes, std::size_t& size) {
    if (!roundUp(bytes, pageSize(), size)) {
        return false;
    }
    std::size_t huge = 0;
    if (bytes >= kLargeMapping && roundUp(bytes, kHugePageSize, huge) &&
        huge - bytes < kHugePageSize / 2) {
        size = huge;
    }
    return true;
}

// `bytes` (a mapping size) of fresh pages, a large mapping on a huge-page boundary and advised
// to use huge pages.
char* mapRounded(std::size_t bytes, bool reserve_only) {
    if (bytes < kLargeMapping) {
        return mapAnywhere(bytes, reserve_only);
    }
    // A huge page more than asked for, then the parts before the boundary and after the end are
    // given back. Under an address-space limit that margin may be what is refused; the pages
    // then start wherever the system puts them, and only their whole huge pages become huge.
    char* pages = bytes <= SIZE_MAX - kHugePageSize
                      ? mapAnywhere(bytes + kHugePageSize, reserve_only)
                      : nullptr;
    if (pages == nullptr) {
        pages = mapAnywhere(bytes, reserve_only);
    } else {
        const auto start = reinterpret_cast<std::uintptr_t>(pages);
        const std::size_t head = ((start + kHugePageSize - 1) & ~(kHugePageSize - 1)) - start;
        if (head > 0) {
            ::munmap(pages, head);
        }
        if (head < kHugePageSize) {
            ::munmap(pages + head + bytes, kHugePageSize - head);
        }
        pages += head;
    }
    if (pages != nullptr) {
        adviseMapping(pages, bytes);
    }
    return pages;
}

}  // namespace

void adviseHugePages(char* begin, std::size_t size) {
// A system without transparent huge pages gets no hint; the memory works the same.
#ifdef MADV_HUGEPAGE
    const auto first =
        (reinterpret_cast<std::uintptr_t>(begin) + kHugePageSize - 1) & ~(kHugePageSize - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~(kHugePageSize - 1);
    if (end > first) {
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
#else
    (void)begin;
    (void)size;
#endif
}

char* mapPages(std::size_t bytes, bool reserve_only) {
    LOOPFINDER_ASSERT(bytes > 0);
    std::size_t size = 0;
    return mappingSize(bytes, size) ? mapRounded(size, reserve_only) : nullptr;
}

void unmapPages(char* pages, std::size_t bytes) noexcept {
    std::size_t size = 0;
    if (pages != nullptr && mappingSize(bytes, size)) {
        ::munmap(pages, size);
    }
}

char* movePages(char* pages, std::size_t bytes, std::size_t new_bytes, bool reserve_only) {
    std::size_t old_size = 0;
    std::size_t new_size = 0;
    if (!mappingSize(bytes, old_size) || !mappingSize(new_bytes, new_size)) {
        return nullptr;
    }
    if (new_size <= old_size) {
        return pages;
    }
    // Onto fresh pages on a huge-page boundary when the system grants them next to the old ones;
    // the move replaces them. Else wherever the system moves the pages.
    if (new_size >= kLargeMapping) {
        if (char* const target = mapRounded(new_size, reserve_only)) {
            void* const moved =
                ::mremap(pages, old_size, new_size, MREMAP_MAYMOVE | MREMAP_FIXED, target);
            if (moved != MAP_FAILED) {
                // The moved pages keep the old mapping's advice, which a small one did not have.
                adviseMapping(static_cast<char*>(moved), new_size);
                return static_cast<char*>(moved);
            }
            ::munmap(target, new_size);
        }
    }
    void* const moved = ::mremap(pages, old_size, new_size, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) {
        return nullptr;
    }
    adviseMapping(static_cast<char*>(moved), new_size);
    return static_cast<char*>(moved);
}

}  // namespace loopfinder
