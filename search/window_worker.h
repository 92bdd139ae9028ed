// One worker of a run: its own window sieve and member test over the shared table.
// It counts any window of the run (carrying its sieve on when the window follows
// the last one, placing it otherwise) into the window's hits, and member-tests the
// hits of any counted window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "search/member_test.h"
#include "search/window_hits.h"
#include "search/window_sieve.h"

class WindowWorker {
 public:
  // origin: the first window's origin, which the table was built for.
  WindowWorker(const PrimeTable& table, const mp_int& origin, DivisorRange divisors);

  // Counts window `window` of the run and collects its hits into `out`.
  void count_window(int64_t window, WindowHits& out);
  // The member test of one hit of a counted window (start_window first).
  void start_window(const WindowHits& window) { member_test_.set_window(origin_, window); }
  MemberTest::Outcome test(const Hit& hit, const std::function<bool()>& keep_going, FoundQuadruplet& found,
                           SearchCounts& counts) {
    return member_test_.test(hit, keep_going, found, counts);
  }

 private:
  const PrimeTable& table_;
  std::unique_ptr<WindowSieve> sieve_;
  MemberTest member_test_;
  mp_number origin_;
  mp_number window_origin_;
  std::vector<int32_t> positions_;
  int64_t next_window_ = 0;  // the window the sieve is placed at
};
