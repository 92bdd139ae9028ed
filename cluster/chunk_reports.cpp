// A worker's reports on its chunk, checked against the chunk.
#include "cluster/chunk_reports.h"

#include "mp/mp_base.h"
#include "search/run_origin.h"
#include "search/search_limits.h"

namespace {

// Whether every counter of a is at most b's.
bool within(const SearchCounts& a, const SearchCounts& b) {
  // Every counter must be within its bound; one that exceeds it is enough to fail.
  return a.hits <= b.hits && a.hits_left <= b.hits_left && a.tested <= b.tested && a.fermat_tests <= b.fermat_tests &&
         a.fermat_passes <= b.fermat_passes;
}

}  // namespace

// end_ is the first window after the chunk. origin_ is a reference, so the caller's number must
// outlive this object.
ChunkReports::ChunkReports(const mp_int& origin, const Chunk& chunk)
    : origin_(origin), end_(chunk.first + chunk.count), count_(chunk.count), reported_to_(chunk.first) {}

void ChunkReports::refuse(const std::string& why) const {
  throw MessageError("a report is damaged (" + why + ")");
}

void ChunkReports::check_find(const FoundQuadruplet& find) {
  if (find.window >= end_) refuse("a find in window " + std::to_string(find.window) + ", beyond its chunk");
  mp_number n;
  mp_read_decimal(n, find.members[0].member);
  window_origin(origin_, find.window, window_origin_);
  mp_sub(n, window_origin_, offset_);
  // Both bounds are inclusive. The upper one leaves n + 8 at offset SIEVE_WINDOW_SIZE - 1.
  if (mp_cmp_d(offset_, 1) < 0 || mp_cmp_d(offset_, SIEVE_WINDOW_SIZE - 9) > 0)
    refuse("a find that does not lie in window " + std::to_string(find.window));
  // last_n_ is kept between reports, so the order holds across the whole chunk and a find sent
  // twice is refused.
  if (mp_cmp(n, last_n_) <= 0) refuse("finds out of order");
  mp_copy(n, last_n_);
}

WorkerReport ChunkReports::read(const std::string& body) {
  if (done_) refuse("a report after the end of its chunk");
  WorkerReport report = read_report(body);
  if (report.from != reported_to_ || report.to > end_)
    refuse("windows " + std::to_string(report.from) + " to " + std::to_string(report.to) + " where " +
           std::to_string(reported_to_) + " to " + std::to_string(end_) + " were due");
  if (report.done && report.to != end_) refuse("the chunk ended before its last window");
  for (const FoundQuadruplet& find : report.finds) check_find(find);

  // Counters: no more hits than the chunk's windows hold, so that the sums stay exact.
  const int64_t most_hits = count_ * SCAN_STEPS;
  // Compared by subtraction before the sum is made, so that work_.hits never passes most_hits.
  if (report.work.hits > most_hits - work_.hits) refuse("more hits than its chunk holds");
  work_ += report.work;
  finished_ += report.finished;
  finds_ += static_cast<int64_t>(report.finds.size());
  // Once the reports move on, the finds that were open lie in finished windows. A report from 5 to
  // 7 with a find in window 7 leaves it open; the next one, from 7 to 8, closes it.
  if (report.to > reported_to_) finds_open_ = 0;
  for (const FoundQuadruplet& find : report.finds) finds_open_ += find.window == report.to ? 1 : 0;
  // Each find in a finished window needs four passed tests there: 9 passes account for at most 2
  // such finds. Open finds are left out because their window's work is not in finished_ yet.
  if (!within(finished_, work_) || finished_.fermat_passes / 4 < finds_ - finds_open_)
    refuse("its counters do not add up");
  reported_to_ = report.to;
  done_ = report.done;
  return report;
}
