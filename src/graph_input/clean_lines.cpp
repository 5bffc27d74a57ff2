#include "graph_input/clean_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/bits.h"
#include "common/invariant.h"
#include "graph_input/byte_classes.h"
#include "graph_input/digit_value.h"
#include "graph_input/number_parse.h"

namespace loopfinder {

namespace {

// The value of the `length` (1 to 16) digits at `number`, near `readable_end` or on a machine
// that is not little-endian; out of the quick reader's loop, which it seldom serves.
[[gnu::noinline]] NodeId carefulDigitsValue(const char* number, std::size_t length,
                                            const char* readable_end) {
    NodeId value = 0;
    const bool digits = readShortNumber(number, length, readable_end, value);
    LOOPFINDER_ASSERT(digits);  // only digits lie between two stops
    return value;
}

// How many node lines the quick reader holds before it appends them to the node list at once,
// which costs far less than one line at a time.
constexpr std::size_t kHeldLines = 64;

// The lists' side of the quick reader, out of its loop so that the reader's state can stay in
// registers there: appending node lines, taking a whole chain line, growing the scratch. The held
// node lines have ids `ids`, and their neighbours end at `ends` in `neighbours`.
[[gnu::noinline]] void appendNodes(NodeList& nodes, const NodeId* ids, const NodeId* ends,
                                   std::size_t lines, const NodeId* neighbours) {
    NodeId global_ends[kHeldLines];
    const std::size_t base = nodes.neighbor_ids.size();
    for (std::size_t k = 0; k < lines; ++k) {
        global_ends[k] = base + ends[k];
    }
    nodes.ids.append(ids, lines);
    nodes.neighbor_ids.append(neighbours, lines == 0 ? 0 : ends[lines - 1]);
    nodes.neighbor_ends.append(global_ends, lines);
}

// The chain line whose ids are those from `first` to `end` in the scratch becomes the chain; gives
// the scratch's new start, its size being its room.
[[gnu::noinline]] NodeId* takeChain(Chain& chain, std::vector<NodeId>& scratch, std::size_t first,
                                    std::size_t end) {
    // The scratch takes the old chain's room in exchange, for the lines to come.
    std::copy(scratch.begin() + static_cast<std::ptrdiff_t>(first),
              scratch.begin() + static_cast<std::ptrdiff_t>(end), scratch.begin());
    scratch.resize(end - first);
    chain.swap(scratch);
    return scratch.data();
}

[[gnu::noinline]] NodeId* growScratch(std::vector<NodeId>& scratch, std::size_t room) {
    scratch.resize(std::max(scratch.size() * 2, room));
    return scratch.data();
}

// The quick reader's place in the lines. The ids of the lines at hand collect in the scratch: the
// neighbours of the node lines held, then those of the line being read or a chain line's ids,
// which go to the lists only once their line is whole and clean.
class CleanReader {
  public:
    // `held` has room for twice kHeldLines ids.
    CleanReader(ReadWindow window, CleanLineLists lists, NodeId* held)
        : end_(window.at(window.size())),
          readable_end_(window.readable_end),
          line_(window.at(0)),
          number_plus_8_(window.at(8)),
          held_ids_(held),
          held_ends_(held + kHeldLines),
          lists_(lists),
          ids_(lists.scratch.data()),
          room_(lists.scratch.size()) {}

    const char* line() const { return line_; }

    // Takes the number that ends at `stop`, the next byte that is no digit; false when the line
    // is not clean. Careful, it may meet the end of the lines, and number bytes near
    // `readable_end`; else the number starts at least 16 bytes before it and ends before the end.
    template <bool kCareful>
    [[gnu::always_inline]] bool take(const char* stop) {
        // How many bytes short of eight digits the number is; it is the number's length that is
        // checked, but this also gives the shift that turns the missing digits into leading zeros.
        const auto short_of_eight = static_cast<std::size_t>(number_plus_8_ - stop);
        const char* const number = number_plus_8_ - 8;
        // The words below load 16 bytes from the number's start without looking.
        LOOPFINDER_ASSERT(kCareful || readable_end_ - number >= 16);
        NodeId value;
        if (std::endian::native == std::endian::little && !kCareful && short_of_eight < 8)
            [[likely]] {
            value = eightDigitsValue(loadWord(number) << (8 * short_of_eight));
        } else {
            // The unsigned `length - 1` wraps round for an empty number.
            const auto length = static_cast<std::size_t>(stop - number);
            if (length - 1 >= 16) {
                return false;
            }
            if (std::endian::native == std::endian::little && !kCareful) {
                // The shift spelt from `length`, not from `length - 8`, saves a subtraction.
                value = sixteenDigitsValue(loadWord(number),
                                           loadWord(number + 8) << (8 * (16 - length)), length - 8);
            } else {
                value = carefulDigitsValue(number, length, readable_end_);
            }
        }
        const char mark = kCareful && stop == end_ ? '\n' : *stop;
        number_plus_8_ = stop + 9;
        if (mark == ',') [[likely]] {
            keep(value);
            return true;
        }
        return endOfPart(mark, value);
    }

    // Room in the scratch for the ids of a block of 64 bytes: the reader takes at most one id
    // from each byte, so that it need not look for room on each.
    void makeRoomForBlock() {
        if (room_ - count_ < 64) [[unlikely]] {
            ids_ = growScratch(lists_.scratch, count_ + 64);
            room_ = lists_.scratch.size();
        }
    }

    // Appends the node lines held; the lines after them are not clean or not read.
    [[gnu::always_inline]] void finish() {
        if (held_ != 0) {
            appendNodes(lists_.nodes, held_ids_, held_ends_, held_, ids_);
            held_ = 0;
            count_ = 0;
            line_first_ = 0;
        }
    }

  private:
    // An id of the line at hand goes to the scratch, whose room makeRoomForBlock made.
    [[gnu::always_inline]] void keep(NodeId value) {
        LOOPFINDER_ASSERT(count_ < room_);
        ids_[count_++] = value;
    }

    // A colon after the line's first number starts the neighbours; a line feed ends the line,
    // a node line if it had a colon, a chain line if it had a comma, else one that is ignored.
    [[gnu::always_inline]] bool endOfPart(char mark, NodeId value) {
        if (mark == ':') {
            if (in_node_ || count_ != line_first_) {
                return false;  // a second colon, or a node id with a comma in it
            }
            node_id_ = value;
            in_node_ = true;
            return true;
        }
        if (mark != '\n') {
            return false;
        }
        if (in_node_) {
            keep(value);
            LOOPFINDER_ASSERT(held_ < kHeldLines);
            held_ids_[held_] = node_id_;
            held_ends_[held_] = count_;
            line_first_ = count_;
            if (++held_ == kHeldLines) {
                finish();
            }
        } else if (count_ != line_first_) {
            keep(value);
            const std::size_t first = line_first_;
            const std::size_t end = count_;
            finish();
            ids_ = takeChain(lists_.chain, lists_.scratch, first, end);
            room_ = lists_.scratch.size();
            count_ = 0;
            line_first_ = 0;
            makeRoomForBlock();
        }
        in_node_ = false;
        line_ = number_plus_8_ - 8;
        return true;
    }

    const char* const end_;
    const char* const readable_end_;
    const char* line_;           // start of the line at hand
    const char* number_plus_8_;  // 8 bytes after the start of the number at hand
    NodeId* const held_ids_;
    NodeId* const held_ends_;  // where each held line's neighbours end in the scratch
    std::size_t held_ = 0;
    CleanLineLists lists_;
    NodeId* ids_;
    std::size_t room_;
    std::size_t count_ = 0;
    std::size_t line_first_ = 0;  // where the ids of the line at hand start in the scratch
    NodeId node_id_ = 0;
    bool in_node_ = false;
};

}  // namespace

std::size_t readCleanLines(ReadWindow window, CleanLineLists lists) {
    NodeId held[2 * kHeldLines];
    CleanReader reader(window, lists, held);
    const std::string_view lines = window.lines;
    const char* const begin = lines.data();
    const std::size_t readable = window.readableFrom(0);
    // The stops are found 64 bytes at a time. Whole blocks with 16 readable bytes after them
    // need no care; the last bytes, at most two blocks, are read with care, and the end of the
    // lines stands for the line feed after them, so the last block holds fewer than 64 bytes,
    // even none.
    std::size_t offset = 0;
    for (; offset + 64 <= lines.size() && offset + 64 + 16 <= readable; offset += 64) {
        const char* const block = begin + offset;
        reader.makeRoomForBlock();
        for (std::uint64_t stops = classifyBlock(block).non_digits; stops != 0;
             stops &= stops - 1) {
            if (!reader.take<false>(block + lowestBitOffset(stops))) {
                reader.finish();
                return static_cast<std::size_t>(reader.line() - begin);
            }
        }
    }
    for (; offset <= lines.size(); offset += 64) {
        LOOPFINDER_ASSERT(offset <= readable);
        const char* const block = begin + offset;
        std::uint64_t stops;
        if (readable - offset >= 64) {
            stops = classifyBlock(block).non_digits;
        } else {
            char padded[64];
            std::memset(padded, ':', sizeof padded);
            std::memcpy(padded, block, readable - offset);
            stops = classifyBlock(padded).non_digits;
        }
        const std::size_t left = lines.size() - offset;
        if (left < 64) {
            stops = (stops & bitsBefore(static_cast<unsigned>(left))) | bitMask(left);
        }
        reader.makeRoomForBlock();
        for (; stops != 0; stops &= stops - 1) {
            if (!reader.take<true>(block + lowestBitOffset(stops))) {
                reader.finish();
                return static_cast<std::size_t>(reader.line() - begin);
            }
        }
    }
    reader.finish();
    return lines.size();
}

}  // namespace loopfinder
