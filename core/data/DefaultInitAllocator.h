// An allocator whose containers leave new elements of a plain type
// uninitialised: vector<float, DefaultInitAllocator<float>>(n) reserves n
// values without writing them.  A column of millions of values that is
// about to be filled then costs one pass over its memory, not two, and its
// pages are first touched by whichever threads fill it.  Such a column, from
// kLargePagesFrom bytes on, lives in large pages (LargePages.h).
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "LargePages.h"

namespace corvan {

template <class T>
class DefaultInitAllocator : public std::allocator<T> {
 public:
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };

  DefaultInitAllocator() = default;
  template <class U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n < kLargePagesFrom / sizeof(T)) return std::allocator<T>::allocate(n);
    if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(MapLargePages(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept {
    if (n < kLargePagesFrom / sizeof(T)) return std::allocator<T>::deallocate(p, n);
    UnmapLargePages(p, n * sizeof(T));
  }

  // A value without arguments is default-initialised: left as it is, for
  // a plain type.
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

}  // namespace corvan
