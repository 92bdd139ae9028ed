// Finds of windows that workers finish in any order, handed on strictly in
// ascending order: a find of window k only once every window below k is finished,
// the finds of one window in the order its worker reported them. Not thread-safe;
// the thread engine and the cluster coordinator each guard it their own way.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

#include "search/found_quadruplet.h"

class OrderedFinds {
 public:
  struct Event {
    enum class Kind { find, window_finished } kind;
    int64_t window;
    FoundQuadruplet quadruplet;  // for a find
  };

  explicit OrderedFinds(int64_t first_window) : next_window_(first_window) {}

  // A find; the finds of one window are added in ascending position order.
  void add_find(FoundQuadruplet quadruplet);
  // Every find of `window` has been added.
  void finish_window(int64_t window);

  // The next event in order, if one is ready: a find of the lowest unfinished
  // window, or the end of that window.
  bool next(Event& event);
  // The lowest window not yet finished in order.
  int64_t next_window() const { return next_window_; }

 private:
  struct Slot {
    std::deque<FoundQuadruplet> finds;
    bool finished = false;
  };
  std::map<int64_t, Slot> slots_;
  int64_t next_window_;
};
