// The window's run as a window executor: every window on the calling thread, one
// after another, counted with the table's primes alone and its hits member-tested
// in ascending order. After each hit's test and at each window's end it reports the
// scan steps passed (WindowHandlers::scanned: the window refreshes there), and it
// pumps the handlers before each member, so that a stop requested in either takes
// effect at once.
#pragma once

#include <atomic>

#include "mp/mp_types.h"
#include "search/prime_table.h"
#include "search/window_executor.h"

class CallingThreadExecutor : public WindowExecutor {
 public:
  // The run's table (built) and first origin, which the table was built for.
  CallingThreadExecutor(const PrimeTable& table, const mp_int& origin) : table_(table), origin_(origin) {}

  void search(const RunRequest& request, const std::atomic<bool>& stop, const WindowHandlers& handlers) override;
  // The work so far, the window being tested included; read it in a handler.
  SearchCounts counts() const override;

 private:
  const PrimeTable& table_;
  const mp_int& origin_;
  SearchCounts finished_;  // of the windows finished
  SearchCounts window_;    // of the window being tested, so far
};
