// The counters of a search's work: what the hits of its windows came to. One type
// for a window, a worker's share and a run's totals, added up with += (and the
// work between two readings found with -).
#pragma once

#include <cstdint>

struct SearchCounts {
  int64_t hits = 0;           // positions whose four members each have one table prime
  int64_t hits_left = 0;      // of them, left for the member test by the deep sieve
  int64_t tested = 0;         // hits that reached a Fermat test
  int64_t fermat_tests = 0;   // Fermat tests made
  int64_t fermat_passes = 0;  // of them passed

  SearchCounts& operator+=(const SearchCounts& c) {
    hits += c.hits;
    hits_left += c.hits_left;
    tested += c.tested;
    fermat_tests += c.fermat_tests;
    fermat_passes += c.fermat_passes;
    return *this;
  }
  SearchCounts& operator-=(const SearchCounts& c) {
    hits -= c.hits;
    hits_left -= c.hits_left;
    tested -= c.tested;
    fermat_tests -= c.fermat_tests;
    fermat_passes -= c.fermat_passes;
    return *this;
  }
  friend SearchCounts operator-(SearchCounts a, const SearchCounts& b) { return a -= b; }
  friend bool operator==(const SearchCounts&, const SearchCounts&) = default;
};
