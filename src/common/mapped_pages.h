#pragma once

// Memory for large arrays taken straight from the system as anonymous mappings. The first
// write to each page of fresh memory costs a fault, and on a virtual machine a fault costs
// more than clearing the page: a few thousand 4 KiB faults are a good part of a run that reads
// a million nodes. So a large mapping starts on a 2 MiB boundary and is advised to use huge
// pages, which take one fault per 2 MiB. The system gives a huge page only where all of it is
// mapped, so a mapping ends on a huge-page boundary too where that adds less than half a huge
// page, which costs memory only if written; else its tail takes small pages. A mapping grows by
// moving its pages to a larger one (mremap), never by copying them, and never holds an old and
// a new copy of an array.

#include <cstddef>

namespace loopfinder {

inline constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

// Mappings from this size on start on a huge-page boundary and are advised to use huge pages.
inline constexpr std::size_t kLargeMapping = std::size_t{1} << 20;

// A hint that the pages of [begin, begin + size) be huge ones where they can: only the whole
// huge pages inside the range are advised. Without transparent huge pages nothing changes.
void adviseHugePages(char* begin, std::size_t size);

// `bytes` (more than zero) of fresh, zero-filled, readable and writable memory; null when the
// system refuses. `reserve_only` marks memory that may never be written but for a small part
// (a node list's room for the largest text a file could hold): the system charges no memory for
// it until it is written, where it can (see mmap(2), MAP_NORESERVE).
char* mapPages(std::size_t bytes, bool reserve_only = false);

// Gives back the pages of a mapping made by mapPages or movePages, `bytes` its size.
void unmapPages(char* pages, std::size_t bytes) noexcept;

// The mapping `pages` of `bytes` grown to `new_bytes`, its contents kept and its page tables
// moved rather than its memory copied, the new part zero-filled; null when the system refuses,
// and then `pages` stays as it was.
char* movePages(char* pages, std::size_t bytes, std::size_t new_bytes, bool reserve_only = false);

}  // namespace loopfinder
