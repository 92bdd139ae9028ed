/*
 * Hands out consecutive ranges of windows sized by the measured time per window, and takes in
 * their results. Handing out a chunk moves next_chunk_ on at once, so no window goes out twice; a
 * report passes its finds and range to order_ and updates the rate that sizes later chunks.
 */
#include "search/chunk_scheduler.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "search/search_tuning.h"

ChunkScheduler::ChunkScheduler(int64_t first_window, int64_t end_window)
    : order_(first_window), next_chunk_(first_window), end_window_(end_window) {}

ChunkScheduler::Chunk ChunkScheduler::next_chunk(double now) {
  const double seconds = std::clamp(now * CHUNK_SHARE_OF_RUN, MIN_CHUNK_SECONDS, MAX_CHUNK_SECONDS);
  int64_t count = 1;  // until a rate is known, one window measures it
  if (seconds_per_window_ > 0)
    count = static_cast<int64_t>(std::clamp(std::floor(seconds / seconds_per_window_), 1.0,
                                            static_cast<double>(MAX_CLUSTER_CHUNK_WINDOWS)));
  // An end of 0 means no end; once all windows are out the count is 0 and next_chunk_ stays put.
  if (end_window_ > 0) count = std::max<int64_t>(std::min(count, end_window_ - next_chunk_), 0);
  const Chunk chunk{next_chunk_, count, std::max(seconds / REPORTS_PER_CHUNK, MIN_REPORT_SECONDS)};
  next_chunk_ += count;
  return chunk;
}

void ChunkScheduler::report(int64_t from, int64_t to, std::vector<FoundQuadruplet> finds, double seconds) {
  for (FoundQuadruplet& find : finds) order_.add_find(std::move(find));
  order_.finish_windows(from, to);
  // An empty range leaves the rate alone, which also keeps the divisor above zero.
  if (to > from) {
    busy_seconds_ += seconds;
    windows_reported_ += to - from;
    seconds_per_window_ = busy_seconds_ / static_cast<double>(windows_reported_);
  }
}
