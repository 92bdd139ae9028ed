// A worker's counting pass and the member tests of a window's hits.
#include "search/window_worker.h"

#include <algorithm>

#include "mp/mp_base.h"
#include "search/run_origin.h"
#include "search/window_seam.h"

// Counts a run's windows with one sieve and tests the hits each window yields. count_window turns
// the sieve's counters into a WindowHits, and test_window reads that result and the run's origin
// but not the sieve, so a window may be tested after others have been counted.
WindowWorker::WindowWorker(const PrimeTable& table, const mp_int& origin, DivisorRange divisors,
                           WindowSieveKind sieve)
    : table_(table), sieve_(make_window_sieve(table, sieve)), member_check_(divisors) {
  mp_copy(origin, origin_);
  positions_.reserve(1024);
}

void WindowWorker::count_window(int64_t window, WindowHits& out) {
  before_counting_window(window);
  // Since next_window_ starts at 0, a first call for window 0 skips the placing.
  if (window != next_window_) sieve_->place(window);
  window_origin(origin_, window, window_origin_);
  // |member| <= |window origin| + 1,000,000 throughout the window.
  out.window = window;
  // 1,000,000 is below 2^20, and a sum can carry one bit further: origin 1000000000 has 30 bits,
  // so 31 must be exact.
  out.counts_exact = std::max(mp_bitsize(window_origin_), 20) + 1 <= table_.exact_count_bits();
  sieve_->count(out.counts_exact);
  next_window_ = window + 1;
  positions_.clear();
  sieve_->find_hits(positions_);
  out.hits.resize(positions_.size());
  for (size_t i = 0; i < positions_.size(); ++i) {
    Hit& hit = out.hits[i];
    hit.position = positions_[i];
    for (size_t m = 0; m < 4; ++m)
      hit.small_primes[m] = out.counts_exact ? static_cast<uint16_t>(sieve_->small_prime(hit.position + MEMBER_STEPS[m])) : 0;
  }
}

bool WindowWorker::test_window(const WindowHits& window, const std::function<bool()>& keep_going,
                               SearchCounts& counts, const HitHandlers& handlers, FermatRecords* tests) {
  member_check_.set_window(origin_, window);
  for (const Hit& hit : window.hits) {
    if (!handlers.before(hit)) return false;
    const MemberCheck::Outcome outcome = member_check_.check(hit, keep_going, found_, counts, tests);
    // The handler is asked first, so it hears of a stopped test too.
    if (!handlers.after(hit, outcome, found_, counts) || outcome == MemberCheck::Outcome::stopped) return false;
  }
  return true;
}
