// The prime offset table of one run: the 1,799,999 sieving primes (3, then every
// prime from 7 to 29,005,549) with the position of each one's first multiple in the
// run's first window. Built once per run; read-only afterwards and shared by every
// worker, which derives its own offsets for any window from it.
#pragma once

#include <cstdint>
#include <functional>

#include "mp/mp_types.h"
#include "search/large_buffer.h"
#include "search/search_limits.h"

struct prime_table_entry {
  int32_t prime;
  int32_t offset;  // position of the prime's first multiple in the first window, 1..prime
};

// The entry's offset in window `window` of the run (window 0 starts at the origin the
// table was built for, window k at origin + k * 1,000,000): from 1 to prime.
inline int32_t offset_in_window(const prime_table_entry& e, int64_t window) {
  const uint64_t p = static_cast<uint64_t>(e.prime);
  const uint64_t advance = (static_cast<uint64_t>(window) % p) * (SIEVE_WINDOW_SIZE % p) % p;
  return static_cast<int32_t>((static_cast<uint64_t>(e.offset) + p - 1 - advance) % p + 1);
}

class PrimeTable {
 public:
  // Allocates the 1,800,000 entries once; without the memory, raises MPXMemory
  // "prime_table: alloc".
  PrimeTable();

  // Fills entries 1 to 1,799,999 for the window that starts at origin (a multiple of
  // 10): origin + offset is a multiple of prime. `threads` threads share the work.
  // poll is called on the calling thread between blocks of entries, about every few
  // milliseconds; when it answers false the build is abandoned and build_prime_table
  // returns false. A build that is abandoned or fails leaves no usable table; one
  // that cannot get its working memory raises MPXMemory "build_prime_table: alloc".
  bool build_prime_table(const mp_int& origin, int threads = 1, const std::function<bool()>& poll = {});

  bool built() const { return used_ == USED_TABLE_ENTRIES; }
  int32_t size() const { return used_; }  // used entries: 1,799,999 once built, else 0
  const prime_table_entry* entries() const { return entries_.data(); }  // index 0 is entry 1
  const prime_table_entry& operator[](int32_t i) const { return entries_[static_cast<size_t>(i)]; }

  // Leading entries whose primes can be small divisors (at most 32767).
  int32_t small_prime_entries() const { return small_entries_; }
  // Numbers of at most this many bits have fewer than 257 distinct table primes, so
  // 8-bit counters of them are exact.
  int32_t exact_count_bits() const { return exact_count_bits_; }

 private:
  void generate_primes(int threads);
  bool compute_offsets(const mp_int& origin, int threads, const std::function<bool()>& poll);

  // Left uninitialised until a build writes it: its pages are first touched by the
  // build's threads, not zeroed on one thread beforehand.
  LargeBuffer<prime_table_entry> entries_;
  int32_t used_ = 0;
  int32_t small_entries_ = 0;
  int32_t exact_count_bits_ = 0;
};
