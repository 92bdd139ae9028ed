// The plain counting pass: `sieben` steps every table prime through all 1,000,002
// counters of the window, then carries its offset on to the next window. The
// reference for the class sieve, and the run's sieve when that is switched off.
#pragma once

#include <cstdint>
#include <vector>

#include "search/window_sieve.h"

class PlainWindowSieve : public WindowSieve {
 public:
  explicit PlainWindowSieve(const PrimeTable& table);

  void place(int64_t window) override;
  void count(bool tags) override;
  int64_t window() const override { return counted_window_; }
  void find_hits(std::vector<int32_t>& positions) const override;
  uint8_t counter(int32_t position) const override { return counters_[static_cast<size_t>(position)]; }
  uint32_t small_prime(int32_t position) const override { return small_prime_xor_[static_cast<size_t>(position)]; }

  // Counts the window the offsets describe: afterwards the counter at k
  // (1 <= k <= 1,000,000) holds the distinct table primes dividing origin + k,
  // modulo 256, and every offset describes the next window.
  void sieben();
  const uint8_t* sieve_window() const { return counters_.data(); }  // positions 0..1,000,001
  const int32_t* offsets() const { return offsets_.data(); }        // index 0 is entry 1

 private:
  const PrimeTable& table_;
  std::vector<int32_t> offsets_;
  std::vector<uint8_t> counters_;
  // Per position, the exclusive-or of the table primes below 32768 that divide it:
  // where exactly one table prime divides a number, this is that prime when it can
  // be a small divisor at all, and 0 when it can't.
  std::vector<uint16_t> small_prime_xor_;
  int64_t next_window_ = 0;
  int64_t counted_window_ = -1;
};
