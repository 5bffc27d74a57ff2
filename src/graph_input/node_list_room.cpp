#include "graph_input/node_list_room.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>

#include "graph_input/posix_file.h"

namespace loopfinder {

namespace {

// How many bytes of address space the process has mapped, from /proc/self/statm.
std::optional<std::size_t> mappedBytes() {
    const FileDescriptor statm(::open("/proc/self/statm", O_RDONLY | O_CLOEXEC));
    char text[128];
    const ssize_t got = statm.get() < 0 ? -1 : readRetrying(statm.get(), text, sizeof text - 1);
    const auto page_size = ::sysconf(_SC_PAGESIZE);
    if (got <= 0 || page_size <= 0) {
        return std::nullopt;
    }
    text[got] = '\0';
    char* end = nullptr;
    const unsigned long long pages = std::strtoull(text, &end, 10);
    if (end == text) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(page_size);
}

// Whether a reservation of `bytes` leaves enough of an address-space limit (ulimit -v, prlimit
// --as) for the rest of the run: at most half of what the limit leaves may go to it. Without a
// limit, any reservation the system grants is fine.
bool leavesRoomUnderTheLimit(std::size_t bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return true;
    }
    const std::optional<std::size_t> mapped = mappedBytes();
    if (!mapped || *mapped >= limit.rlim_cur) {
        return false;
    }
    return bytes <= (limit.rlim_cur - *mapped) / 2;
}

}  // namespace

void reserveForText(NodeList& nodes, std::size_t size) {
    const std::size_t records = size / 4 + 1;
    const std::size_t neighbours = size / 2 + 1;
    const auto pages = ::sysconf(_SC_PHYS_PAGES);
    const auto page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) {
        return;
    }
    // The list starts out in 32 bits; see NodeList.
    const std::size_t bytes = (records * 2 + neighbours) * sizeof(std::uint32_t);
    if (bytes / 8 > static_cast<std::size_t>(pages) / 32 * static_cast<std::size_t>(page_size) ||
        !leavesRoomUnderTheLimit(bytes)) {
        return;
    }
    try {
        nodes.ids.reserve(records);
        nodes.neighbor_ends.reserve(records);
        nodes.neighbor_ids.reserve(neighbours);
    } catch (const std::bad_alloc&) {
        nodes = {};
        return;
    }
    for (const WidenableArray<std::uint32_t>* array :
         {&nodes.ids, &nodes.neighbor_ends, &nodes.neighbor_ids}) {
        adviseHugePages(const_cast<char*>(static_cast<const char*>(array->data())),
                        array->capacity() * array->elementSize());
    }
}

}  // namespace loopfinder
