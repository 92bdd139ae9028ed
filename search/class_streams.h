// The class sieve's primes between the pattern's and the bucketed ones: each steps
// through the four classes of every window, keeping the cell of its next multiple
// in each class from one window to the next. Those that mark every class of a block
// sieve the window block by block, with the pattern, while the block is in cache;
// the others sieve the whole window at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/prime_table.h"

class ClassStreams {
 public:
  explicit ClassStreams(const PrimeTable& table) : table_(table) {}

  // The primes of table entries [first, end), to be placed.
  void assign(size_t first, size_t end);
  // Their multiples from the start of `window` on.
  void place(int64_t window);
  // The primes sieved block by block mark the cells below `end` (the end of the
  // block; every cell before it has been marked already).
  void mark_block(uint32_t* cells, uint32_t end, bool tags);
  // The other primes mark the whole window.
  void mark_unblocked(uint32_t* cells, bool tags);
  // Every prime moves on to the next window, once the window is marked.
  void next_window();

  size_t memory_bytes() const { return streams_.capacity() * sizeof(Stream); }

 private:
  // A prime's cell of its next multiple in each class (stepping 4 * prime cells
  // within a class).
  struct Stream {
    uint32_t prime;
    uint32_t next[4];
  };

  void mark(uint32_t* cells, size_t first, size_t last, uint32_t end, bool tags);

  const PrimeTable& table_;
  std::vector<Stream> streams_;
  size_t first_entry_ = 0;  // the table entry of streams_[0]
  size_t blocked_end_ = 0;  // streams sieved block by block end here
  size_t small_end_ = 0;    // streams of small table primes (tagged) end here
};
