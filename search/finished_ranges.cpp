// Where the finished ranges of a run lie.
#include "search/finished_ranges.h"

#include <algorithm>
#include <climits>

namespace {

// The first range that ends after `window`.
FinishedRanges::const_iterator range_after(const FinishedRanges& ranges, int64_t window) {
  return std::upper_bound(ranges.begin(), ranges.end(), window,
                          [](int64_t w, const FinishedRange& range) { return w < range.to; });
}

}  // namespace

int64_t first_open_window(const FinishedRanges& ranges, int64_t window) {
  for (auto range = range_after(ranges, window); range != ranges.end() && range->from <= window; ++range)
    window = range->to;
  return window;
}

int64_t next_finished_window(const FinishedRanges& ranges, int64_t window) {
  const auto range = range_after(ranges, window);
  return range == ranges.end() ? INT64_MAX : std::max(range->from, window);
}
