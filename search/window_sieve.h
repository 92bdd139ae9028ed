// The counting pass of one worker: for each number of a window of 1,000,000 that
// can be a member (positions ending in 1, 3, 7 and 9), how many table primes divide
// it, and for the small ones, which. A sieve is placed at any window of the run from
// the shared table and then carried on window by window.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "search/prime_table.h"
#include "search/run_request.h"

class WindowSieve {
 public:
  virtual ~WindowSieve() = default;

  // The next count() describes window `window` of the run (0: the first window,
  // whose origin the table was built for; window k starts k * 1,000,000 higher).
  virtual void place(int64_t window) = 0;
  // Counts the window placed at, then moves on to the next one. With tags, the
  // small table primes are recorded too (small_prime).
  virtual void count(bool tags) = 0;
  // The window the last count() described.
  virtual int64_t window() const = 0;

  // Appends to `positions`, in ascending order, the scan positions p = 1, 11, ..,
  // 999,991 of the counted window whose counters at p, p+2, p+6 and p+8 are each 1.
  virtual void find_hits(std::vector<int32_t>& positions) const = 0;
  // The counter of position k, 1 <= k <= 999,999 and k mod 10 in {1, 3, 7, 9}: the
  // distinct table primes dividing origin + k, modulo 256.
  virtual uint8_t counter(int32_t position) const = 0;
  // At a position whose counter is 1, in a window counted with tags: the table
  // prime that divides it if that is at most 32767, else 0.
  virtual uint32_t small_prime(int32_t position) const = 0;
};

// The sieve a worker of a run uses, for a built table: the class sieve (four
// residue classes modulo 10, large primes in buckets; the default), or the plain
// pass over every position. Both give the same counters.
std::unique_ptr<WindowSieve> make_window_sieve(const PrimeTable& table, WindowSieveKind kind);
