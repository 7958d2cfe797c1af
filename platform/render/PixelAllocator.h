#pragma once
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#include "platform/render/PixelPool.h"

namespace platform {

// An allocator for the pixels of pictures. Blocks of kPoolBytes or more come from the shared
// PixelPool: a picture made and dropped gives its pages back (large ones unmapped on the pool's
// thread) instead of leaving a hole in the heap that stays resident. Smaller ones come from the heap.
template <class T>
class PixelAllocator {
  public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    static constexpr std::size_t kPoolBytes = 4 * PixelPool::kPageBytes;

    PixelAllocator() : pool_(PixelPool::shared()) {}
    template <class U>
    PixelAllocator(const PixelAllocator<U>& other) noexcept : pool_(other.pool_) {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kPoolBytes) return static_cast<T*>(::operator new(bytes));
        void* block = pool_->allocate(bytes);
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kPoolBytes)
            ::operator delete(p);
        else
            pool_->release(p, bytes);
    }

    template <class U>
    bool operator==(const PixelAllocator<U>& other) const noexcept {
        return pool_ == other.pool_;
    }

  private:
    template <class U>
    friend class PixelAllocator;
    std::shared_ptr<PixelPool> pool_;  // kept alive while any block of it is
};

}  // namespace platform
