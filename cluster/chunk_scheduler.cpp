// Chunks handed out as asked or by the chunk policy, reports put back in ascending order.
#include "cluster/chunk_scheduler.h"

#include <algorithm>
#include <utility>

#include "cluster/cluster_tuning.h"

// Starts at the first window not already finished, so a resumed run hands out no finished window
// at its front. workers_ is at least 1 because next_chunk divides by it.
ChunkScheduler::ChunkScheduler(int64_t first_window, int64_t end_window, int workers, const FinishedRanges& finished)
    : order_(first_window),
      policy_({CHUNK_SHARE_OF_RUN, MIN_CHUNK_SECONDS, MAX_CHUNK_SECONDS, 1, MAX_CLUSTER_CHUNK_WINDOWS}),
      finished_(finished),
      next_chunk_(first_open_window(finished, first_window)),
      end_window_(end_window),
      workers_(std::max(workers, 1)) {
  order_.restore(finished);
}

Chunk ChunkScheduler::next_chunk(double now, int64_t wanted) {
  // An end_window_ of 0 or less means a run without an end.
  const int64_t left = end_window_ > 0 ? std::max<int64_t>(end_window_ - next_chunk_, 0) : INT64_MAX;
  int64_t count = 0;
  if (wanted > 0) {
    count = std::min(wanted, MAX_CLUSTER_CHUNK_WINDOWS);
    // Once an equal share of what is left is no larger than the chunk asked for, the share is
    // fixed, rounded up, for all later requests of this kind. With 10 windows left, 4 workers and
    // 3 wanted, it is 3, giving chunks of 3, 3, 3 and 1.
    if (tail_share_ == 0 && left / workers_ <= count) tail_share_ = (left + workers_ - 1) / workers_;
    if (tail_share_ > 0) count = tail_share_;
  } else {
    count = policy_.next_windows(now, 1);
  }
  // A chunk stops short of the next finished range, and its count is 0 when no windows are left.
  count = std::min({count, left, next_finished_window(finished_, next_chunk_) - next_chunk_});
  const double chunk_seconds = static_cast<double>(count) * policy_.seconds_per_window();
  const Chunk chunk{next_chunk_, count,
                    std::clamp(chunk_seconds / REPORTS_PER_CHUNK, MIN_REPORT_SECONDS, MAX_REPORT_SECONDS)};
  next_chunk_ = first_open_window(finished_, next_chunk_ + count);
  return chunk;
}

void ChunkScheduler::report(int64_t from, int64_t to, std::vector<FoundQuadruplet> finds, const SearchCounts& counts,
                            double seconds) {
  for (FoundQuadruplet& find : finds) order_.add_find(std::move(find));
  order_.finish_windows(from, to, counts);
  // A report that finished no window gives no time per window, so the policy does not see it.
  if (to > from) policy_.record(to - from, seconds);
}
