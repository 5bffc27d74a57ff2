#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace loopfinder {

// A read-only stretch of 64-bit values that are stored either in `Narrow` or in 64 bits. Reading
// gives the 64-bit value whatever the storage.
template <typename Narrow>
class WidenableRange {
  public:
    WidenableRange() = default;
    WidenableRange(const Narrow* narrow, const std::uint64_t* wide, std::size_t size)
        : narrow_(narrow), wide_(wide), size_(size) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint64_t operator[](std::size_t k) const {
        return wide_ != nullptr ? wide_[k] : std::uint64_t{narrow_[k]};
    }

    struct iterator {
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::uint64_t;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::uint64_t;

        // Self-contained, so that it outlives the range it came from.
        const Narrow* narrow = nullptr;
        const std::uint64_t* wide = nullptr;
        std::size_t index = 0;

        std::uint64_t operator*() const {
            return wide != nullptr ? wide[index] : std::uint64_t{narrow[index]};
        }
        iterator& operator++() {
            ++index;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++index;
            return before;
        }
        friend bool operator==(const iterator&, const iterator&) = default;
    };
    iterator begin() const { return {narrow_, wide_, 0}; }
    iterator end() const { return {narrow_, wide_, size_}; }

  private:
    const Narrow* narrow_ = nullptr;
    const std::uint64_t* wide_ = nullptr;  // set when the values are stored in 64 bits
    std::size_t size_ = 0;
};

}  // namespace loopfinder
