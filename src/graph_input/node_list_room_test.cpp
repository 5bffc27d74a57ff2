#include "graph_input/node_list_room.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>

namespace loopfinder {
namespace {

constexpr std::size_t kGiB = std::size_t{1} << 30;

struct RoomCase {
    const char* name;
    std::size_t text_size;
    AddressSpace space;
    bool reserved;
};

// The room is the bound the text's size implies, however large, unless an address-space limit
// would be left less than half for the rest of the run. The machine's memory is no input: a
// machine with a quarter of this one's, or any other, reserves the same.
TEST(NodeListRoom, IsTheTextsBoundWithinHalfOfWhatALimitLeaves) {
    const RoomCase cases[] = {
        {"empty text", 0, {}, true},
        {"a million-node file", 62'000'000, {}, true},
        {"past 4 GiB", 5'165'000'822, {}, true},
        {"a terabyte", std::size_t{1} << 40, {}, true},
        {"under a roomy limit", 62'000'000, {8 * kGiB, kGiB}, true},
        // Four bytes of room for each byte of text: 248 MB, more than half of 400 MiB left.
        {"under a tight limit", 62'000'000, {kGiB / 2, 100 << 20}, false},
        {"just within a limit", 1000, {12 << 20, 4 << 20}, true},
        {"with the limit reached", 1000, {64 << 20, 64 << 20}, false},
        {"with the limit exceeded", 1000, {64 << 20, 65 << 20}, false},
    };
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<NodeListRoom> room = nodeListRoom(c.text_size, c.space);
        ASSERT_EQ(room.has_value(), c.reserved);
        if (room) {
            EXPECT_EQ(room->records, c.text_size / 4 + 1);
            EXPECT_EQ(room->neighbours, c.text_size / 2 + 1);
        }
    }
}

// The arrays really take room for a text larger than the machine's memory: what they reserve
// is address space, given memory only where written.
TEST(NodeListRoom, ReservesForATextLargerThanTheMachinesMemory) {
#ifdef LOOPFINDER_TESTS_UNDER_EMULATOR
    GTEST_SKIP() << "the emulator's guest address space may be smaller than the host's memory";
#endif
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        GTEST_SKIP() << "an address-space limit rightly keeps the room smaller";
    }
    std::ifstream overcommit("/proc/sys/vm/overcommit_memory");
    int mode = 0;
    if (overcommit >> mode && mode == 2) {
        GTEST_SKIP() << "strict overcommit charges reserved room as memory";
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    ASSERT_GT(pages, 0);
    ASSERT_GT(page_size, 0);
    const std::size_t memory =
        static_cast<std::size_t>(pages) * static_cast<std::size_t>(page_size);
    NodeList nodes;
    reserveForText(nodes, memory);
    EXPECT_GE(nodes.ids.capacity(), memory / 4 + 1);
    EXPECT_GE(nodes.neighbor_ends.capacity(), memory / 4 + 1);
    EXPECT_GE(nodes.neighbor_ids.capacity(), memory / 2 + 1);
    nodes.push_back(Node{1, {2, 3}});
    EXPECT_EQ(nodes[0].neighbors[1], 3u);
}

}  // namespace
}  // namespace loopfinder
