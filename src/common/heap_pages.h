#pragma once

namespace loopfinder {

// Asks the C library's heap to serve every allocation below 32 MiB and to grow 32 MiB at a
// time, and advises its first growth, made here, to use huge pages: the picture's many small
// records (a shape's open pixels at each place, the walk's tables) then cost a fault for each
// 2 MiB rather than each 4 KiB they fill. Called once, first thing. Under an address-space limit
// (ulimit -v), where the heap is not glibc's (a sanitizer's allocator) or where it refuses, nothing
// changes but the speed.
void giveHeapHugePages();

}  // namespace loopfinder
