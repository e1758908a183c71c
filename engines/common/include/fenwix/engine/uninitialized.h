// An allocator that leaves new elements of a trivial type unset, for work arrays that
// are written in full before they are read.
#pragma once

#include <memory>
#include <new>
#include <utility>

namespace fw::eng {

// Leaves new elements of a trivial type unset, so that an array sized for the worst
// case costs no memory pages, and no time, until it is written.
template <class T>
struct Uninitialized : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = Uninitialized<U>;
  };
  Uninitialized() = default;
  template <class U>
  Uninitialized(const Uninitialized<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

}  // namespace fw::eng
