// Windows a run finished beyond its first window not finished in order, with their
// work and finds: a run that is stopped keeps them (in the console's checkpoint),
// and a run that continues it skips them and hands their finds and work on in order
// with the windows it searches. On a cluster, a worker's chunk can run for an hour
// ahead of the windows below it: without these, a stop would lose that hour.
#pragma once

#include <cstdint>
#include <vector>

#include "search/found_quadruplet.h"
#include "search/search_counts.h"

// Windows from .. to - 1, their work and their finds in ascending order.
struct FinishedRange {
  int64_t from = 0;
  int64_t to = 0;
  SearchCounts work;
  std::vector<FoundQuadruplet> finds;
};

// Ranges in ascending order and disjoint (a range may begin where the last ends).
using FinishedRanges = std::vector<FinishedRange>;

// The first window from `window` on that lies in none of the ranges.
int64_t first_open_window(const FinishedRanges& ranges, int64_t window);
// The first window from `window` on that lies in one of the ranges (INT64_MAX: none).
int64_t next_finished_window(const FinishedRanges& ranges, int64_t window);
