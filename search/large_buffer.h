// An uninitialised array of many megabytes for the search's big tables (the prime
// table, a sieve's bucket pool): aligned to 2 MB and offered to the kernel for
// transparent huge pages, so that filling it takes a page fault per 2 MB rather
// than per 4 KB, and left unzeroed, since its owner writes it before reading.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

template <class T>
class LargeBuffer {
 public:
  LargeBuffer() = default;
  explicit LargeBuffer(size_t count) { allocate(count); }

  // Drops the old contents and makes room for `count` elements.
  void allocate(size_t count) {
    constexpr size_t HUGE_PAGE = size_t{1} << 21;
    const size_t bytes = (count * sizeof(T) + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* memory = bytes == 0 ? nullptr : std::aligned_alloc(HUGE_PAGE, bytes);
    if (bytes != 0 && memory == nullptr) throw std::bad_alloc();
    if (memory) madvise(memory, bytes, MADV_HUGEPAGE);  // a hint; without it, small pages
    data_.reset(static_cast<T*>(memory));
    size_ = count;
  }

  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T& operator[](size_t i) { return data_.get()[i]; }
  const T& operator[](size_t i) const { return data_.get()[i]; }
  size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T, Free> data_;
  size_t size_ = 0;
};
