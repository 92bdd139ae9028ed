// The memory a search run holds beyond its numbers: the prime table its workers
// share and each worker's window sieve. For front ends that check that a run fits
// before they start it.
#pragma once

#include <cstdint>

#include "search/search_limits.h"

// The prime table: two 32-bit integers per entry.
constexpr uint64_t PRIME_TABLE_BYTES = uint64_t{PRIME_TABLE_ENTRIES} * 8;
// One worker's window sieve once placed (its cells, marks, pattern, class streams and
// bucket pool): 13,855,104 bytes, as the sieve counts them. The search's tests keep
// this figure at most a few per cent above that count.
constexpr uint64_t WORKER_SIEVE_BYTES = 14000000;

// The table and the sieves of a run on `threads` worker threads.
constexpr uint64_t run_memory_bytes(int threads) {
  return PRIME_TABLE_BYTES + static_cast<uint64_t>(threads) * WORKER_SIEVE_BYTES;
}
