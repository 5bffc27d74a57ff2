#include "graph_input/node_list_room.h"

#include <unistd.h>

#include <new>

#include "graph_input/posix_file.h"

namespace loopfinder {

void reserveForText(NodeList& nodes, std::size_t size) {
    const std::size_t records = size / 4 + 1;
    const std::size_t neighbours = size / 2 + 1;
    const auto pages = ::sysconf(_SC_PHYS_PAGES);
    const auto page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) {
        return;
    }
    const std::size_t bytes = (records * 2 + neighbours) * sizeof(NodeId);
    if (bytes / 8 > static_cast<std::size_t>(pages) / 32 * static_cast<std::size_t>(page_size)) {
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
    adviseHugePages(reinterpret_cast<char*>(nodes.ids.data()), records * sizeof(NodeId));
    adviseHugePages(reinterpret_cast<char*>(nodes.neighbor_ends.data()),
                    records * sizeof(std::size_t));
    adviseHugePages(reinterpret_cast<char*>(nodes.neighbor_ids.data()),
                    neighbours * sizeof(NodeId));
}

}  // namespace loopfinder
