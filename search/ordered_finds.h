// Finds of windows that workers finish in any order, handed on strictly in
// ascending order: a find of window k only once every window below k is finished,
// the finds of one window in the order its worker reported them. Finished windows
// are kept as ranges, so that a report of many windows costs one step, not one a
// window; the counters of a range are handed on with its last window. Not
// thread-safe; the thread engine and the cluster coordinator each guard it their
// own way.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "search/fermat_record.h"
#include "search/finished_ranges.h"
#include "search/found_quadruplet.h"
#include "search/search_counts.h"

class OrderedFinds {
 public:
  struct Event {
    enum class Kind { find, window_finished } kind;
    int64_t window;
    FoundQuadruplet quadruplet;  // for a find
    SearchCounts counts;         // for a finished window: of the range it ends, else zero
    FermatRecords tests;         // for a finished window: the Fermat tests of the range it ends
  };

  explicit OrderedFinds(int64_t first_window) : next_window_(first_window), finished_to_(first_window) {}

  // A find; the finds of one window are added in ascending position order, before
  // the window is finished.
  void add_find(FoundQuadruplet quadruplet);
  // Every find of the windows from .. to - 1 has been added, and this is their
  // work (and, when recorded, their Fermat tests); windows are finished once each.
  void finish_windows(int64_t from, int64_t to, const SearchCounts& counts, FermatRecords tests = {});

  // Windows finished before (a continued run's): their finds added and the windows
  // finished with their work.
  void restore(const FinishedRanges& ranges);
  // The windows finished from the lowest one not yet handed on, with their work and
  // finds (of that window, those handed on already as well), as of the end of the
  // last window handed on: what a stopped run keeps. The ranges are split before
  // each window that holds a find, so that a run that ends at a find counts exactly
  // the work before it.
  FinishedRanges finished_ahead() const;

  // The next event in order, if one is ready: a find of the lowest unfinished
  // window, or the end of that window.
  bool next(Event& event);
  // The lowest window not yet finished in order.
  int64_t next_window() const { return next_window_; }

 private:
  std::map<int64_t, std::deque<FoundQuadruplet>> finds_;  // by window
  std::vector<FoundQuadruplet> handed_;  // the finds of window next_window_ handed on
  int64_t next_window_;
  // Windows next_window_ .. finished_to_ - 1 are finished; the ranges [from, to)
  // finished above them, disjoint and apart, by from.
  int64_t finished_to_;
  std::map<int64_t, int64_t> finished_above_;
  std::map<int64_t, SearchCounts> counts_;  // by the last window of each range reported
  std::map<int64_t, FermatRecords> tests_;  // the same, where tests were recorded
};
