// The member test of a hit: small divisor, cofactor, trial division to 512, Fermat test.
#include "search/member_check.h"

#include "mp/mp_base.h"
#include "numth/interruptible_fermat.h"
#include "numth/mp_numth.h"
#include "search/run_origin.h"

void MemberCheck::set_window(const mp_int& origin, const WindowHits& window) {
  window_origin(origin, window.window, origin_);
  window_ = window.window;
  counts_exact_ = window.counts_exact;
  screen_first_ = window.screen_first;
}

// member_ = member i of the hit, cofactor_ = member_ / f.
void MemberCheck::divide_member(const Hit& hit, int i, uint32_t f) {
  mp_add_d(origin_, static_cast<mp_digit>(hit.position + MEMBER_STEPS[i]), member_);
  mp_set_int(divisor_, static_cast<int32_t>(f));
  mp_div(member_, divisor_, cofactor_);
}

// Where the counts are not exact: f = the member's least prime factor in the
// divisor range, then divide_member; false when it has none, or when a cofactor
// of an f up to COFACTOR_CHECK_LIMIT has a prime from f to that limit.
bool MemberCheck::split_member(const Hit& hit, int i, uint32_t& f) {
  mp_add_d(origin_, static_cast<mp_digit>(hit.position + MEMBER_STEPS[i]), member_);
  mp_small_factor(member_, static_cast<uint32_t>(divisors_.min_divisor), static_cast<uint32_t>(divisors_.max_divisor), f);
  if (f <= 1) return false;
  divide_member(hit, i, f);
  if (f > COFACTOR_CHECK_LIMIT) return true;
  uint32_t g = 0;
  mp_small_factor(cofactor_, f, COFACTOR_CHECK_LIMIT, g);
  return g == 0;
}

uint32_t MemberCheck::table_factor_in_range(uint32_t small_prime) const {
  const uint32_t lo = static_cast<uint32_t>(divisors_.lowest());
  const uint32_t hi = static_cast<uint32_t>(divisors_.highest());
  return small_prime >= lo && small_prime <= hi ? small_prime : 0;
}

MemberCheck::Outcome MemberCheck::check(const Hit& hit, const std::function<bool()>& keep_going,
                                         FoundQuadruplet& found, SearchCounts& counts, FermatRecords* tests) {
  ++counts.hits;
  if (hit.dropped) return Outcome::failed;
  ++counts.hits_left;
  uint32_t f[4] = {};
  if (counts_exact_) {
    // Exactly one table prime divides each member, and neither 2 nor 5 does, so
    // the small divisor of a member is its table prime when that lies in range,
    // and the cofactor has a prime from f to 512 only when f divides it again.
    // Both are settled for all four members before any Fermat test.
    for (int i = 0; i < 4; ++i) {
      f[i] = table_factor_in_range(hit.small_primes[static_cast<size_t>(i)]);
      if (f[i] == 0) return Outcome::failed;
    }
    for (int i = 0; i < 4; ++i) {
      if (f[i] > COFACTOR_CHECK_LIMIT) continue;
      mp_add_d(origin_, static_cast<mp_digit>(hit.position + MEMBER_STEPS[i]), member_);
      int32_t r = 0;
      mp_mod_int(member_, static_cast<int32_t>(f[i] * f[i]), r);
      if (r == 0) return Outcome::failed;
    }
  } else if (screen_first_) {
    for (int i = 0; i < 4; ++i) {
      if (!split_member(hit, i, f[i])) return Outcome::failed;
    }
  }
  const bool screened = counts_exact_ || screen_first_;
  for (int i = 0; i < 4; ++i) {
    if (!keep_going()) return Outcome::stopped;
    if (screened) {
      divide_member(hit, i, f[i]);
    } else if (!split_member(hit, i, f[i])) {
      return Outcome::failed;
    }
    if (i == 0) ++counts.tested;
    ++counts.fermat_tests;
    // A long test asks keep_going as it goes; a test stopped there is dropped, like
    // the members after it.
    uint64_t residue = 0;
    const mp_fermat_outcome fermat = mp_fermat_test(cofactor_, keep_going, tests ? &residue : nullptr);
    if (fermat == mp_fermat_outcome::stopped) return Outcome::stopped;
    if (tests) tests->push_back({window_, hit.position, i, f[i], residue});
    if (fermat == mp_fermat_outcome::fails) return Outcome::failed;
    ++counts.fermat_passes;
    record_member(f[i], found.members[static_cast<size_t>(i)]);
  }
  found.window = window_;
  found.work_in_window = counts;
  return Outcome::passed;
}

void MemberCheck::record_member(uint32_t f, FoundMember& member) {
  mp_decimal(member_, member.member);
  member.f = f;
  mp_decimal(cofactor_, member.cofactor);
}
