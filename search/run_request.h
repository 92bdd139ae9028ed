// What a front end asks of a search run: where it starts and ends, what it accepts,
// and how it is to be searched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "search/divisor_range.h"
#include "search/fermat_record.h"
#include "search/finished_ranges.h"

class WindowExecutor;

// How deep the hits of a run are sieved beyond the table's primes before their
// member tests: not at all (the table alone), to a given depth, or to the depth the
// run's own measurements call for.
struct SieveDepth {
  enum class Mode { table, fixed, automatic };
  Mode mode = Mode::table;
  uint64_t depth = 0;          // the largest prime sieved, for Mode::fixed
  uint64_t memory_bytes = 0;   // what the deep sieve may hold at most
  bool operator==(const SieveDepth&) const = default;
};

// How the workers count their windows: with the class sieve (the default), or with
// the plain pass over every position that the class sieve is checked against. Both
// give the same counters, so the same run.
enum class WindowSieveKind { class_sieve, plain };

struct RunRequest {
  // The start number in decimal, as the library reads it; a front end's own rules
  // (the window's replacement of a short start) are applied before.
  std::string start;
  DivisorRange divisors;
  int32_t wanted = 1;        // the run ends once this many quadruplets are found
  int64_t first_window = 0;  // a continued run: windows below this one are done,
  int32_t found_before = 0;  // with this many finds among them
  int64_t end_window = 0;    // the run ends once the windows below this one are finished (0: no end)
  // A continued run: windows above first_window that are finished already, with
  // their work and finds, which the run skips and hands on in order. Worker threads
  // and other processes take them; the calling thread's run has none.
  FinishedRanges finished_ahead;
  // The window's run: every window on the calling thread, one after another, with
  // the scan steps reported (SearchEvents::scanned). Otherwise worker threads or
  // other processes search the windows, and the calling thread hands on the events.
  bool on_calling_thread = false;
  int threads = 1;                      // worker threads
  // A run with the start of the last one keeps its table and workers instead of
  // building them again (a cluster worker's chunks are runs of their own).
  bool keep_tables = false;
  SieveDepth sieve;                     // the calling thread's run sieves with the table alone
  WindowSieveKind window_sieve = WindowSieveKind::class_sieve;
  WindowExecutor* executor = nullptr;   // other processes search the windows (not owned)
  // When set, called on the calling thread with the Fermat tests of each window
  // finished in order, just before its window_finished event (a work unit's
  // digest); a window left unfinished hands on none. The thread engine and the
  // calling thread's run record them; the cluster's coordinator does not.
  std::function<void(int64_t window, const FermatRecords& tests)> fermat_tests;
};
