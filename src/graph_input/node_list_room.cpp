#include "graph_input/node_list_room.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>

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

// The address space of this run; without a limit, what is mapped does not matter. A limit whose
// use cannot be read leaves no room at all.
AddressSpace thisAddressSpace() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return {};
    }
    const std::optional<std::size_t> mapped = mappedBytes();
    return {static_cast<std::size_t>(limit.rlim_cur), mapped.value_or(limit.rlim_cur)};
}

}  // namespace

std::optional<NodeListRoom> nodeListRoom(std::size_t size, const AddressSpace& space) {
    const NodeListRoom room{size / 4 + 1, size / 2 + 1};
    // The list starts out in 32 bits; see NodeList. A text this large cannot be on any disk.
    if (size > SIZE_MAX / 8) {
        return std::nullopt;
    }
    const std::size_t bytes = (room.records * 2 + room.neighbours) * sizeof(std::uint32_t);
    if (space.limit &&
        (space.mapped >= *space.limit || bytes > (*space.limit - space.mapped) / 2)) {
        return std::nullopt;
    }
    return room;
}

void reserveForText(NodeList& nodes, std::size_t size) {
    const std::optional<NodeListRoom> room = nodeListRoom(size, thisAddressSpace());
    if (!room) {
        return;
    }
    try {
        nodes.ids.reserve(room->records);
        nodes.neighbor_ends.reserve(room->records);
        nodes.neighbor_ids.reserve(room->neighbours);
    } catch (const std::bad_alloc&) {
        nodes = {};
    }
}

}  // namespace loopfinder
