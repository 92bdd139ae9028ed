// One worker of a run: its own window sieve and member test over the shared table.
// It counts any window of the run (carrying its sieve on when the window follows
// the last one, placing it otherwise) and tests the hits of the counted window.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "search/member_test.h"
#include "search/window_sieve.h"

// Test hook: when set, every worker calls it with the window number before it
// counts a window (tests slow workers down at random with it, or make one fail).
// Set it only while no run is active.
extern std::function<void(int64_t window)> window_test_hook;

class WindowWorker {
 public:
  // origin: the first window's origin, which the table was built for.
  WindowWorker(const PrimeTable& table, const mp_int& origin, DivisorRange divisors);

  // Counts window `window` of the run and collects its hits. Returns the seconds
  // spent placing the sieve (0 when it carried on from the window before).
  double count_window(int64_t window);
  // Scan positions of the counted window whose four members each have one table
  // prime, ascending.
  const std::vector<int32_t>& hits() const { return hits_; }
  // The member test of the hit at `position` of the counted window.
  MemberTest::Outcome test(int32_t position, const std::function<bool()>& keep_going, FoundQuadruplet& found) {
    found.window = counted_window_;
    return member_test_.test(position, *sieve_, keep_going, found);
  }
  const MemberTest::Counts& counts() const { return member_test_.counts(); }

 private:
  std::unique_ptr<WindowSieve> sieve_;
  MemberTest member_test_;
  mp_number origin_;
  std::vector<int32_t> hits_;
  int64_t next_window_ = 0;  // the window the sieve is placed at
  int64_t counted_window_ = -1;
};
