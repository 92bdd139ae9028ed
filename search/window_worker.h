// One worker of a run: its own window sieve and member test over the shared table.
// It counts any window of the run (carrying its sieve on when the window follows
// the last one, placing it otherwise) into the window's hits, and member-tests the
// hits of any counted window: the one loop over a window's hits, whichever
// executor runs it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "search/member_check.h"
#include "search/window_hits.h"
#include "search/window_sieve.h"

// What the loop over a window's hits tells its caller, hit by hit, on the worker's
// thread. Either may end the window's tests early by answering false.
struct HitHandlers {
  // Before the member test of a hit.
  std::function<bool(const Hit& hit)> before;
  // After it: its outcome (a passed hit's quadruplet in `found`, which the handler
  // may take) and the window's work so far.
  std::function<bool(const Hit& hit, MemberCheck::Outcome outcome, FoundQuadruplet& found, const SearchCounts& counts)>
      after;
};

class WindowWorker {
 public:
  // origin: the first window's origin, which the table was built for; sieve: how
  // windows are counted (the same counters either way).
  WindowWorker(const PrimeTable& table, const mp_int& origin, DivisorRange divisors, WindowSieveKind sieve);

  // Counts window `window` of the run and collects its hits into `out`.
  void count_window(int64_t window, WindowHits& out);
  // Member-tests the hits of a counted window in ascending order, adding their work
  // to `counts`, until a test is stopped (keep_going answered false in it) or a
  // handler answers false. True when every hit was tested. Unless `tests` is null,
  // the Fermat tests made are appended to it.
  bool test_window(const WindowHits& window, const std::function<bool()>& keep_going, SearchCounts& counts,
                   const HitHandlers& handlers, FermatRecords* tests = nullptr);

 private:
  const PrimeTable& table_;
  std::unique_ptr<WindowSieve> sieve_;
  MemberCheck member_check_;
  mp_number origin_;
  mp_number window_origin_;
  std::vector<int32_t> positions_;
  FoundQuadruplet found_;
  int64_t next_window_ = 0;  // the window the sieve is placed at
};
