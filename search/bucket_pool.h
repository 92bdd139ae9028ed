// The memory of the class sieve's buckets: a fixed number of fixed-size blocks in
// one large buffer, each linked to the next block of its list, taken from and given
// back to a free list, so that filling and emptying buckets never allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/large_buffer.h"

class BucketPool {
 public:
  // Every block free: `blocks` of `block_bytes` each (the buffer is kept when its
  // size does not change).
  void reset(size_t blocks, size_t block_bytes);
  // A free block, linked to `next` (a block of the caller's list, or -1). Running
  // out raises std::logic_error: the caller sizes the pool for what it holds.
  int32_t take(int32_t next) {
    const int32_t b = free_;
    if (b < 0) exhausted();
    free_ = next_[static_cast<size_t>(b)];
    next_[static_cast<size_t>(b)] = next;
    return b;
  }
  // Gives a block back to the free list; its link (next()) is then lost.
  void give_back(int32_t block) {
    next_[static_cast<size_t>(block)] = free_;
    free_ = block;
  }
  // The block that `block` is linked to, or -1.
  int32_t next(int32_t block) const { return next_[static_cast<size_t>(block)]; }
  uint8_t* bytes(int32_t block) { return bytes_.data() + static_cast<size_t>(block) * block_bytes_; }

  size_t memory_bytes() const { return bytes_.size() + next_.capacity() * sizeof(int32_t); }

 private:
  [[noreturn]] static void exhausted();

  size_t block_bytes_ = 0;
  LargeBuffer<uint8_t> bytes_;
  std::vector<int32_t> next_;  // per block: the next block of its list (or of the free list), or -1
  int32_t free_ = -1;          // the first free block, or -1
};
