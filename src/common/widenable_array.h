#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/invariant.h"
#include "common/uninitialized_allocator.h"
#include "common/widenable_range.h"

namespace loopfinder {

// A growing array of 64-bit values kept in `Narrow` while every value so far fits, which for
// node ids and neighbour offsets halves the node list's memory. The first value that does not
// fit widens the whole array to 64 bits, in one copy, and it stays wide from then on.
template <typename Narrow>
class WidenableArray {
  public:
    static constexpr std::uint64_t kNarrowMax = std::numeric_limits<Narrow>::max();
    // append() checks a whole run of values with one OR of them all, which is at most the
    // narrow maximum exactly when each value is, because that maximum is all ones.
    static_assert(std::is_unsigned_v<Narrow> && (kNarrowMax & (kNarrowMax + 1)) == 0,
                  "the narrow maximum must be all ones");

    std::size_t size() const { return is_wide_ ? wide_.size() : narrow_.size(); }
    bool empty() const { return size() == 0; }
    bool isWide() const { return is_wide_; }
    std::size_t capacity() const { return is_wide_ ? wide_.capacity() : narrow_.capacity(); }
    // The start of the storage, for memory hints; its element size follows isWide().
    const void* data() const {
        return is_wide_ ? static_cast<const void*>(wide_.data())
                        : static_cast<const void*>(narrow_.data());
    }
    std::size_t elementSize() const { return is_wide_ ? sizeof(std::uint64_t) : sizeof(Narrow); }

    std::uint64_t operator[](std::size_t k) const {
        return is_wide_ ? wide_[k] : std::uint64_t{narrow_[k]};
    }
    WidenableRange<Narrow> range(std::size_t from, std::size_t to) const {
        LOOPFINDER_ASSERT(from <= to && to <= size());
        return is_wide_ ? WidenableRange<Narrow>(nullptr, wide_.data() + from, to - from)
                        : WidenableRange<Narrow>(narrow_.data() + from, nullptr, to - from);
    }

    using iterator = typename WidenableRange<Narrow>::iterator;
    iterator begin() const { return range(0, size()).begin(); }
    iterator end() const { return range(0, size()).end(); }

    void reserve(std::size_t count) {
        if (is_wide_) {
            wide_.reserve(count);
        } else {
            narrow_.reserve(count);
        }
    }

    void push_back(std::uint64_t value) {
        if (!is_wide_ && value > kNarrowMax) [[unlikely]] {
            widen();
        }
        if (is_wide_) {
            wide_.push_back(value);
        } else {
            narrow_.push_back(static_cast<Narrow>(value));
        }
    }

    // Appends `count` values at `values`, widening first when one of them needs it.
    void append(const std::uint64_t* values, std::size_t count) {
        if (!is_wide_) {
            // Narrowed and checked in one pass; a value that did not fit takes the narrowed ones
            // back.
            const std::size_t first = narrow_.size();
            narrow_.resize(first + count);
            Narrow* const out = narrow_.data() + first;
            std::uint64_t all = 0;
            for (std::size_t k = 0; k < count; ++k) {
                all |= values[k];
                out[k] = static_cast<Narrow>(values[k]);
            }
            if (all <= kNarrowMax) [[likely]] {
                return;
            }
            narrow_.resize(first);
            widen();
        }
        wide_.insert(wide_.end(), values, values + count);
    }

    // Equal when the values are, whatever their storage.
    friend bool operator==(const WidenableArray& a, const WidenableArray& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (a[k] != b[k]) {
                return false;
            }
        }
        return true;
    }

  private:
    // The 64-bit array takes the room the narrow one had been given, so that a list reserved for
    // a whole file goes on without regrowing; that room is only a hint, which a tight memory
    // limit may refuse.
    [[gnu::noinline, gnu::cold]] void widen() {
        std::vector<std::uint64_t> wide;
        try {
            wide.reserve(std::max(narrow_.capacity(), narrow_.size() + 1));
        } catch (const std::bad_alloc&) {
            wide.reserve(narrow_.size() + 1);
        }
        wide.assign(narrow_.begin(), narrow_.end());
        wide_ = std::move(wide);
        narrow_ = {};
        is_wide_ = true;
    }

    std::vector<Narrow, UninitializedAllocator<Narrow>> narrow_;
    std::vector<std::uint64_t> wide_;
    bool is_wide_ = false;
};

}  // namespace loopfinder
