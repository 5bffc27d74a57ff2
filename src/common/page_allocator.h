#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "common/mapped_pages.h"

namespace loopfinder {

// An allocator for arrays that grow with the graph (by record, by id number, by pixel): one of
// kLargeMapping bytes or more takes pages of its own, on a huge-page boundary and advised to use
// huge pages (mapped_pages.h), where a million-node graph's arrays would otherwise cost a fault
// for each 4 KiB they fill. Smaller ones come from operator new as usual.
template <typename T>
struct PageAllocator {
    using value_type = T;

    PageAllocator() = default;
    template <typename U>
    PageAllocator(const PageAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        if (count * sizeof(T) < kLargeMapping) {
            return std::allocator<T>{}.allocate(count);
        }
        char* const pages = mapPages(count * sizeof(T));
        if (pages == nullptr) {
            throw std::bad_alloc();
        }
        return reinterpret_cast<T*>(pages);
    }

    void deallocate(T* values, std::size_t count) noexcept {
        if (count * sizeof(T) < kLargeMapping) {
            std::allocator<T>{}.deallocate(values, count);
        } else {
            unmapPages(reinterpret_cast<char*>(values), count * sizeof(T));
        }
    }

    template <typename U>
    friend bool operator==(const PageAllocator&, const PageAllocator<U>&) noexcept {
        return true;
    }
};

// A vector whose storage, once large, lies in pages of its own.
template <typename T>
using PagedVector = std::vector<T, PageAllocator<T>>;

}  // namespace loopfinder
