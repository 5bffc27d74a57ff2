#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "common/invariant.h"
#include "common/mapped_pages.h"
#include "common/widenable_range.h"

namespace loopfinder {

// A growing array of 64-bit values kept in `Narrow` while every value so far fits, which for
// node ids and neighbour offsets halves the node list's memory. The first value that does not
// fit widens the whole array to 64 bits, in place, and it stays wide from then on.
//
// The values live in pages of their own (mapped_pages.h): room reserved for the largest list a
// text could hold costs address space only, and an array that outgrows its room moves its pages
// to a larger mapping instead of copying them, so that a list of billions of values is written
// once, in huge pages, and never held twice.
template <typename Narrow>
class WidenableArray {
  public:
    static constexpr std::uint64_t kNarrowMax = std::numeric_limits<Narrow>::max();
    // append() checks a whole run of values with one OR of them all, which is at most the
    // narrow maximum exactly when each value is, because that maximum is all ones.
    static_assert(std::is_unsigned_v<Narrow> && (kNarrowMax & (kNarrowMax + 1)) == 0,
                  "the narrow maximum must be all ones");
    static_assert(sizeof(Narrow) < sizeof(std::uint64_t));

    WidenableArray() = default;
    WidenableArray(const WidenableArray& other) { *this = other; }
    WidenableArray(WidenableArray&& other) noexcept { *this = std::move(other); }
    WidenableArray& operator=(const WidenableArray& other) {
        if (this != &other) {
            WidenableArray copy;
            copy.is_wide_ = other.is_wide_;
            copy.reserve(other.size_);
            if (other.size_ > 0) {
                std::memcpy(copy.pages_, other.pages_, other.size_ * other.elementSize());
            }
            copy.size_ = other.size_;
            *this = std::move(copy);
        }
        return *this;
    }
    WidenableArray& operator=(WidenableArray&& other) noexcept {
        if (this != &other) {
            unmapPages(pages_, bytes_);
            pages_ = std::exchange(other.pages_, nullptr);
            bytes_ = std::exchange(other.bytes_, 0);
            size_ = std::exchange(other.size_, 0);
            is_wide_ = std::exchange(other.is_wide_, false);
        }
        return *this;
    }
    ~WidenableArray() { unmapPages(pages_, bytes_); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool isWide() const { return is_wide_; }
    // How many values fit before the array must grow, at its present width.
    std::size_t capacity() const { return bytes_ / elementSize(); }

    std::uint64_t operator[](std::size_t k) const {
        LOOPFINDER_ASSERT(k < size_);
        return is_wide_ ? wide()[k] : std::uint64_t{narrow()[k]};
    }
    WidenableRange<Narrow> range(std::size_t from, std::size_t to) const {
        LOOPFINDER_ASSERT(from <= to && to <= size());
        return is_wide_ ? WidenableRange<Narrow>(nullptr, wide() + from, to - from)
                        : WidenableRange<Narrow>(narrow() + from, nullptr, to - from);
    }

    using iterator = typename WidenableRange<Narrow>::iterator;
    iterator begin() const { return range(0, size()).begin(); }
    iterator end() const { return range(0, size()).end(); }

    // Room for `count` values at the present width, so that the array does not grow before it
    // holds them; the pages are mapped, not written. Throws std::bad_alloc when refused.
    void reserve(std::size_t count) {
        if (count > capacity()) {
            growTo(count);
        }
    }

    void push_back(std::uint64_t value) {
        if (!is_wide_ && value > kNarrowMax) [[unlikely]] {
            widen();
        }
        if (size_ == capacity()) [[unlikely]] {
            growFor(1);
        }
        if (is_wide_) {
            wide()[size_] = value;
        } else {
            narrow()[size_] = static_cast<Narrow>(value);
        }
        ++size_;
    }

    // Appends `count` values at `values`, widening first when one of them needs it.
    void append(const std::uint64_t* values, std::size_t count) {
        if (count > capacity() - size_) [[unlikely]] {
            growFor(count);
        }
        if (!is_wide_) {
            // Narrowed and checked in one pass; a value that did not fit widens the array, and
            // the run is written again.
            Narrow* const out = narrow() + size_;
            std::uint64_t all = 0;
            for (std::size_t k = 0; k < count; ++k) {
                all |= values[k];
                out[k] = static_cast<Narrow>(values[k]);
            }
            if (all <= kNarrowMax) [[likely]] {
                size_ += count;
                return;
            }
            widen();
            growFor(count);
        }
        std::copy(values, values + count, wide() + size_);
        size_ += count;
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
    std::size_t elementSize() const { return is_wide_ ? sizeof(std::uint64_t) : sizeof(Narrow); }
    Narrow* narrow() const { return reinterpret_cast<Narrow*>(pages_); }
    std::uint64_t* wide() const { return reinterpret_cast<std::uint64_t*>(pages_); }

    // Room for `count` more values than the array holds: twice its room at least, so that an
    // array that grows value by value moves its pages only a few dozen times.
    [[gnu::noinline, gnu::cold]] void growFor(std::size_t count) {
        if (count <= capacity() - size_) {
            return;
        }
        const std::size_t most = std::numeric_limits<std::size_t>::max() / sizeof(std::uint64_t);
        if (count > most - size_) {
            throw std::bad_alloc();
        }
        const std::size_t least = 4096 / elementSize();
        growTo(std::max({size_ + count, std::min(2 * capacity(), most), least}));
    }

    // The room for `count` values at the present width, the values kept; false when refused.
    bool tryGrowTo(std::size_t count) {
        if (count > std::numeric_limits<std::size_t>::max() / elementSize()) {
            return false;
        }
        const std::size_t bytes = count * elementSize();
        char* const grown =
            pages_ == nullptr ? mapPages(bytes, true) : movePages(pages_, bytes_, bytes, true);
        if (grown == nullptr) {
            return false;
        }
        pages_ = grown;
        bytes_ = std::max(bytes, bytes_);
        return true;
    }
    void growTo(std::size_t count) {
        if (!tryGrowTo(count)) {
            throw std::bad_alloc();
        }
    }

    // Every value rewritten in 64 bits where it lies, from the last one down, so that a value is
    // read before its place is written over: value k moves from byte offset k * sizeof(Narrow)
    // to k * 8. The wide array keeps the narrow one's room, in values, so that a list reserved
    // for a whole file goes on without moving; that room is only a hint, which a tight memory
    // limit may refuse. The values pass through a small buffer by memcpy, since the two widths
    // of one memory may not be read through each other's type.
    [[gnu::noinline, gnu::cold]] void widen() {
        constexpr std::size_t kScale = sizeof(std::uint64_t) / sizeof(Narrow);
        const std::size_t room = std::max(capacity(), size_ + 1);
        if (room > std::numeric_limits<std::size_t>::max() / kScale || !tryGrowTo(room * kScale)) {
            growTo((size_ + 1) * kScale);
        }
        constexpr std::size_t kRun = 512;
        Narrow narrow_run[kRun];
        std::uint64_t wide_run[kRun];
        for (std::size_t end = size_; end > 0;) {
            const std::size_t begin = end - std::min(end, kRun);
            std::memcpy(narrow_run, pages_ + begin * sizeof(Narrow),
                        (end - begin) * sizeof(Narrow));
            for (std::size_t k = 0; k < end - begin; ++k) {
                wide_run[k] = narrow_run[k];
            }
            std::memcpy(pages_ + begin * sizeof(std::uint64_t), wide_run,
                        (end - begin) * sizeof(std::uint64_t));
            end = begin;
        }
        is_wide_ = true;
    }

    char* pages_ = nullptr;
    std::size_t bytes_ = 0;  // the mapping's size
    std::size_t size_ = 0;
    bool is_wide_ = false;
};

}  // namespace loopfinder
