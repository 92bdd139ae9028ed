// A worker's reports checked against its chunk: a chunk searched and reported as
// a worker does reads back; every report that no worker searching the chunk could
// have sent is refused with the reason, whatever read_report alone lets through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cluster/chunk_reports.h"
#include "mp/mp_number.h"
#include "search/run_origin.h"
#include "tests/support/known_quadruplets.h"

namespace {

// The first quadruplet above 1,000,000,000: n = 1,000,005,711, in window 0.
FoundQuadruplet known_find(int64_t window = 0) {
  const std::vector<std::string> lines = known_quadruplet("first-above-1e9");
  FoundQuadruplet q;
  q.window = window;
  for (size_t i = 0; i < 4; ++i) {
    const std::string& line = lines[2 * i + 1];  // "  = f · q"
    const size_t dot = line.find(" \u00B7 ");
    q.members[i] = {lines[2 * i], static_cast<uint32_t>(std::stoul(line.substr(4, dot - 4))),
                    line.substr(dot + std::string(" \u00B7 ").size())};
  }
  q.work_in_window = {2, 2, 1, 4, 4};
  return q;
}

WorkerReport report(int64_t from, int64_t to, SearchCounts finished, SearchCounts work,
                    std::vector<FoundQuadruplet> finds = {}, bool done = false) {
  WorkerReport r;
  r.from = from;
  r.to = to;
  r.finished = finished;
  r.work = work;
  r.finds = std::move(finds);
  r.done = done;
  return r;
}

// The reports of chunk {0, 3} from 1,000,000,000 as a worker sends them: the find
// at once, then windows 0 and 1, then window 2 and the end.
std::vector<WorkerReport> searched_chunk() {
  return {report(0, 0, {}, {2, 2, 1, 4, 4}, {known_find()}),
          report(0, 2, {10, 10, 3, 7, 5}, {9, 9, 2, 3, 1}),
          report(2, 3, {1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, {}, true)};
}

// The message of the first report refused, "read" when all are read.
std::string refusal(const std::vector<WorkerReport>& reports, int64_t count = 3) {
  mp_number origin;
  read_run_origin("1000000000", origin);
  ChunkReports chunk(origin, Chunk{0, count, 1});
  try {
    for (const WorkerReport& r : reports) chunk.read(report_body(r));
  } catch (const MessageError& e) {
    return e.what();
  }
  return chunk.done() ? "read" : "read, not done";
}

}  // namespace

TEST(ChunkReports, ReadsAChunkAsAWorkerReportsIt) { EXPECT_EQ(refusal(searched_chunk()), "read"); }

TEST(ChunkReports, RefusesWhatNoWorkerSearchingTheChunkCouldSend) {
  struct Case {
    const char* name;
    std::vector<WorkerReport> reports;
    std::string why;
    int64_t count = 3;
  };
  std::vector<WorkerReport> twice = searched_chunk();
  twice[1].finds = {known_find()};
  std::vector<WorkerReport> after_done = searched_chunk();
  after_done.push_back(report(3, 3, {}, {}));
  const Case cases[] = {
      {"not from the chunk's first window", {report(1, 1, {}, {})}, "windows 1 to 1 where 0 to 3 were due"},
      {"a gap", {report(0, 1, {}, {1, 0, 0, 0, 0}), report(2, 3, {}, {})}, "windows 2 to 3 where 1 to 3 were due"},
      {"beyond the chunk", {report(0, 4, {}, {})}, "windows 0 to 4 where 0 to 3 were due"},
      {"ended early", {report(0, 2, {}, {}, {}, true)}, "the chunk ended before its last window"},
      {"after the end", after_done, "a report after the end of its chunk"},
      {"a find beyond the chunk", {report(0, 1, {}, {2, 2, 1, 4, 4}, {known_find(1)})},
       "a find in window 1, beyond its chunk", 1},
      {"a find in another window than its own", {report(0, 1, {}, {2, 2, 1, 4, 4}, {known_find(1)})},
       "a find that does not lie in window 1"},
      {"a find again", twice, "finds out of order"},
      {"finished more than worked", {report(0, 1, {3, 3, 0, 0, 0}, {2, 2, 0, 0, 0})}, "its counters do not add up"},
      {"a find's passes missing",
       {report(0, 0, {}, {2, 2, 1, 4, 4}, {known_find()}), report(0, 1, {2, 2, 1, 1, 0}, {})},
       "its counters do not add up"},
      {"more hits than the chunk holds", {report(0, 0, {}, {100001, 0, 0, 0, 0})}, "more hits than its chunk holds",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(c.reports, c.count), "a report is damaged (" + c.why + ")");
  }
}
