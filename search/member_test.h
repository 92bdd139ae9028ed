// The member test of one worker: whether the four members n, n+2, n+6, n+8 of a
// candidate that passed the sieve each have a small prime f in the run's divisor
// range, a cofactor q = member / f free of primes from f to 512, and a q that passes
// the base-2 Fermat test; and the entry texts of the members that pass.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mp/mp_number.h"
#include "search/found_quadruplet.h"
#include "search/window_sieve.h"

// The run's divisor bounds, as read from its fields.
struct DivisorRange {
  int32_t min_divisor = 3;
  int32_t max_divisor = 10000;
};

class MemberTest {
 public:
  enum class Outcome { failed, passed, stopped };

  MemberTest(const PrimeTable& table, DivisorRange divisors);

  // The window whose candidates follow: its origin, and whether the sieve's
  // counters of it are exact (fewer than 257 distinct table primes can divide any
  // of its numbers), in which case it must have been counted with tags.
  void set_window(const mp_int& origin, int64_t window);
  bool counts_exact() const { return counts_exact_; }

  // Tests the candidate n = origin + position of the window the sieve has counted.
  // keep_going is asked before each member's division and Fermat test; when it
  // answers false the test ends with `stopped`. On `passed`, found holds the four
  // members (its window is the caller's to set).
  Outcome test(int32_t position, const WindowSieve& sieve, const std::function<bool()>& keep_going,
               FoundQuadruplet& found);

  // Counts of this worker so far.
  struct Counts {
    int64_t hits = 0;           // candidates tested
    int64_t fermat_tests = 0;   // Fermat tests made
    int64_t fermat_passes = 0;  // of them passed
    int64_t tested = 0;         // candidates that reached a Fermat test
  };
  const Counts& counts() const { return counts_; }

 private:
  uint32_t table_factor_in_range(const WindowSieve& sieve, int32_t position) const;
  void record_member(uint32_t f, FoundMember& member);

  int32_t exact_count_bits_;
  DivisorRange divisors_;
  mp_number origin_;    // the origin of the window under test
  mp_number member_;    // the member under test
  mp_number divisor_;   // its small prime f
  mp_number cofactor_;  // member div f
  bool counts_exact_ = false;
  Counts counts_;
};
