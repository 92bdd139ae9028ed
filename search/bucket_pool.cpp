// The bucket pool's reset and its one failure.
#include "search/bucket_pool.h"

#include <stdexcept>

// Chains the blocks into one free list in index order, 3 blocks as 0, 1, 2, -1; lists built before
// a reset are forgotten.
void BucketPool::reset(size_t blocks, size_t block_bytes) {
  block_bytes_ = block_bytes;
  if (bytes_.size() != blocks * block_bytes) bytes_.allocate(blocks * block_bytes);
  next_.resize(blocks);
  for (size_t b = 0; b < blocks; ++b) next_[b] = b + 1 < blocks ? static_cast<int32_t>(b + 1) : -1;
  free_ = blocks > 0 ? 0 : -1;
}

void BucketPool::exhausted() { throw std::logic_error("class sieve: bucket blocks exhausted"); }
