// The hits of one counted window: the scan positions whose four members each have
// one table prime, with what the sieve knows of each member's small divisor. Made
// by the counting pass, possibly thinned by the deep sieve, then member-tested,
// perhaps by another worker.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct Hit {
  int32_t position = 0;  // 1, 11, .., 999,991
  // Where the window's counts are exact: the table prime dividing each member when
  // that is at most 32767, else 0. Unused otherwise.
  std::array<uint16_t, 4> small_primes{};
  // A member has a prime factor beyond the table, up to the deep sieve's depth: the
  // hit counts as a hit, but is not member-tested.
  bool dropped = false;
};

struct WindowHits {
  int64_t window = -1;
  // Fewer than 257 table primes can divide any number of the window, so its 8-bit
  // counters are exact and were counted with tags.
  bool counts_exact = false;
  // The run sieves deep: every member's small divisor and cofactor check are settled
  // before the hit's first Fermat test, so that a hit failing one takes none. The
  // finds are the same; only the Fermat tests of hits that fail are saved.
  bool screen_first = false;
  std::vector<Hit> hits;   // ascending
  double count_seconds = 0;  // the thread time its counting took
};
