// The member test of one worker (MemberCheck): whether the four members n, n+2, n+6, n+8 of a
// hit each have a small prime f in the run's divisor range, a cofactor q = member / f
// free of primes from f to 512, and a q that passes the base-2 Fermat test; and the
// members that pass, as they are written.
#pragma once

#include <cstdint>
#include <functional>

#include "mp/mp_number.h"
#include "search/divisor_range.h"
#include "search/fermat_record.h"
#include "search/found_quadruplet.h"
#include "search/search_counts.h"
#include "search/window_hits.h"

class MemberCheck {
 public:
  enum class Outcome { failed, passed, stopped };

  explicit MemberCheck(DivisorRange divisors) : divisors_(divisors) {}

  // The window whose hits follow (origin: the run's first origin).
  void set_window(const mp_int& origin, const WindowHits& window);

  // Tests the hit n = window origin + hit.position. keep_going is asked before each
  // member and during a long Fermat test (about every millisecond of its work); when
  // it answers false the test ends with `stopped`. Adds the hit and its tests to
  // `counts` (the work of the window so far). On `passed`, found holds the four
  // members, its window and that work. Unless `tests` is null, each Fermat test
  // made (not a stopped one) is appended to it.
  Outcome check(const Hit& hit, const std::function<bool()>& keep_going, FoundQuadruplet& found,
               SearchCounts& counts, FermatRecords* tests = nullptr);

 private:
  uint32_t table_factor_in_range(uint32_t small_prime) const;
  void divide_member(const Hit& hit, int i, uint32_t f);
  bool split_member(const Hit& hit, int i, uint32_t& f);
  void record_member(uint32_t f, FoundMember& member);

  DivisorRange divisors_;
  bool counts_exact_ = false;
  bool screen_first_ = false;
  int64_t window_ = -1;
  mp_number origin_;    // the origin of the window under test
  mp_number member_;    // the member under test
  mp_number divisor_;   // its small prime f
  mp_number cofactor_;  // member div f
};
