// The texts of a console run's progress: the status line, the estimate of the time
// to the run's end, and the closing totals.
#pragma once

#include <cstdint>
#include <string>

#include "search/search_counts.h"
#include "search/search_events.h"

// A run's counters with the time it has used, over all its sessions (a resumed run
// adds the counters of the checkpoint to the session's own).
struct RunTotals {
  int64_t windows = 0;  // finished in order
  SearchCounts counts;
  int32_t found = 0;
  double seconds = 0;
  uint64_t sieve_depth = 0;  // the deep sieve's depth now (0: the table's primes only)
};

// The session's progress added to the totals the run had when it was resumed: the
// work of the windows finished in order, or with `all`, of all its work so far.
RunTotals run_totals(const RunTotals& before, const SearchProgress& progress, double session_seconds,
                     bool all = false);

// Estimated seconds until `wanted` quadruplets are found, or a negative value when
// there is nothing to go on yet. The model: finds per second = the rate of hits that
// reach a Fermat test times the fourth power of the fraction of Fermat tests passed
// (a quadruplet needs four passes), refined by the finds themselves as they come.
double estimated_seconds_left(const RunTotals& totals, int32_t wanted);

// The session's pace, for the rate and for the time to a window limit.
struct SessionPace {
  double seconds = 0;   // the session's time
  int64_t windows = 0;  // windows the session finished in order
};

// Estimated seconds to the end of the run: to the wanted count or, when the run has
// a window limit (end_window > 0) and reaches that first at the session's pace, to
// the limit. Negative when there is nothing to go on yet.
double estimated_run_seconds_left(const RunTotals& totals, int32_t wanted, int64_t end_window,
                                  const SessionPace& pace);

// "2.5 s", "4 min", "3.1 h", "2.0 days".
std::string duration_text(double seconds);

// "12 windows, 12000000 numbers, 345 hits, 1380 Fermat tests, 0 found, 10.0 s"; with
// the deep sieve on, the hits it left and its depth after the hits: "345 hits, 120
// left by the deep sieve to 4.29e+09, ..".
std::string totals_text(const RunTotals& totals);

// The totals with the rate of this session and the estimate: "12 windows, 12000000
// numbers (1.2e+06/s), 345 hits, .., 10.0 s, about 3 min to go (estimate)"
std::string progress_text(const RunTotals& totals, int32_t wanted, int64_t end_window, const SessionPace& pace);
