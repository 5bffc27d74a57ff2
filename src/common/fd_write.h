#pragma once

#include <cstddef>

namespace loopfinder {

// What writeAll gives for a write(2) that took nothing yet reported no error.
inline constexpr int kWriteMadeNoProgress = -1;

// Writes all of [data, data + size) to `fd`: interrupted writes are retried, and on a
// descriptor somebody else made non-blocking it waits for room rather than failing. Returns 0,
// the errno of the failure, or kWriteMadeNoProgress. Async-signal-safe (write(2) and poll(2)
// alone), so the stop-signal handler writes through it too.
int writeAll(int fd, const void* data, std::size_t size);

}  // namespace loopfinder
