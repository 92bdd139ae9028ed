// What a search run tells its front end: typed events, all on the thread that
// called QuadrupletSearch::run, in this order: started, then finds and finished
// windows in ascending order with progress in between, then possibly an error,
// and last the end with how it came about.
#pragma once

#include <cstdint>
#include <string>

#include "search/found_quadruplet.h"
#include "search/search_counts.h"

// A run that waits for its workers, or works on the calling thread, reports
// progress at least this often (in seconds), so that a front end that pumps its
// events there sees an abort within about a tenth of a second.
constexpr double PUMP_INTERVAL_SECONDS = 0.1;

enum class RunEnd {
  found,         // the wanted count was reached
  window_limit,  // the windows below the request's end_window are finished
  stopped,       // the stop flag was set
  error,         // an error ended the run (the error event came before)
};

struct SearchProgress {
  int64_t windows = 0;    // the first window not finished in order
  int32_t found = 0;      // quadruplets found, those before a continued run's first window included
  SearchCounts finished;  // the work of this run's windows finished in order
  SearchCounts all;       // all of this run's work so far, finished in order or not
  bool table_built = false;  // the prime table is built; windows are being searched
  uint64_t sieve_depth = 0;  // the largest prime the hits are sieved with now (0: the table's)
};

// Scan steps of one window passed by the run on the calling thread: steps from_step
// to to_step - 1 (the positions 1 + 10 * step) were passed while the window's hit
// counter (1 at the window's start, plus one per hit) held `hit_counter`.
struct ScanSteps {
  int64_t window = 0;
  int32_t hit_counter = 1;
  int32_t from_step = 0;
  int32_t to_step = 0;
};

class SearchEvents {
 public:
  virtual ~SearchEvents() = default;

  // The run has begun; from now on QuadrupletSearch::stop ends it.
  virtual void started() {}
  // The next quadruplet in ascending order.
  virtual void find(const FoundQuadruplet&, const SearchProgress&) {}
  // The next window in ascending order is finished: every find below
  // progress.windows has been handed on, and none of a later window.
  virtual void window_finished(const SearchProgress&) {}
  // The run works on: called between its steps (member tests, blocks of the table
  // build, windows), and while the calling thread waits for workers at least every
  // PUMP_INTERVAL_SECONDS.
  virtual void progress(const SearchProgress&) {}
  // The run on the calling thread passed these scan steps (after each hit's member
  // test and at each window's end). A stop requested in here takes effect at once.
  virtual void scanned(const ScanSteps&) {}
  // An error ended the run: the library's message or the like.
  virtual void error(const std::string& /*message*/) {}
  // The error that ended the run was memory that could not be had (the library's
  // MPXMemory, or std::bad_alloc); by default an error like any other.
  virtual void out_of_memory(const std::string& message) { error(message); }
  // The run is over. The last call of a run, after which nothing reports an error:
  // a subscriber whose work here can fail handles that itself (an exception thrown
  // by any other event ends the run with the error event).
  virtual void ended(RunEnd, const SearchProgress&) {}
};
