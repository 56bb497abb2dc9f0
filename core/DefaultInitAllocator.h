// An allocator whose containers leave new elements of a plain type
// uninitialised: vector<float, DefaultInitAllocator<float>>(n) reserves n
// values without writing them.  A column of millions of values that is
// about to be filled then costs one pass over its memory, not two, and its
// pages are first touched by whichever threads fill it.
#pragma once

#include <memory>
#include <new>
#include <utility>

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
