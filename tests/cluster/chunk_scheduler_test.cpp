// The coordinator's chunks: consecutive, as large as a worker asks where it asks,
// and where a run's end is in sight the windows left shared out evenly, so that
// no worker is left searching alone.
#include <gtest/gtest.h>

#include <vector>

#include "cluster/chunk_scheduler.h"

TEST(ChunkScheduler, ChunksAreAskedForAndTheLastWindowsSharedOut) {
  struct Case {
    const char* name;
    int64_t end_window;
    int workers;
    std::vector<int64_t> wanted;    // each worker's wish in turn (0: none)
    std::vector<int64_t> expected;  // the chunks' counts
  };
  const Case cases[] = {
      {"no end: as asked", 0, 2, {0, 0, 500, 700, 33190}, {1, 1, 500, 700, 33190}},
      {"600 windows on two workers", 600, 2, {0, 0, 500, 500, 500}, {1, 1, 299, 299, 0}},
      {"an odd share", 600, 2, {0, 0, 400, 400, 400}, {1, 1, 299, 299, 0}},
      {"far from the end", 10000, 2, {500, 500, 500}, {500, 500, 500}},
      {"the end comes in sight", 1600, 3, {500, 500, 500, 500, 500}, {500, 367, 367, 366, 0}},
      {"a short wish in the tail", 600, 2, {500, 10, 500}, {300, 300, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkScheduler scheduler(0, c.end_window, c.workers);
    std::vector<int64_t> counts;
    int64_t next = 0;
    for (int64_t wanted : c.wanted) {
      const Chunk chunk = scheduler.next_chunk(0, wanted);
      if (chunk.count > 0) {
        EXPECT_EQ(chunk.first, next);
      }
      next += chunk.count;
      counts.push_back(chunk.count);
    }
    EXPECT_EQ(counts, c.expected);
  }
}

// A continued run's windows finished ahead are handed on in order and never handed
// out: a chunk ends where such a range begins.
TEST(ChunkScheduler, WindowsFinishedAheadAreSkippedAndHandedOn) {
  FoundQuadruplet find;
  find.window = 13;
  const FinishedRanges finished = {{12, 14, {2, 2, 1, 4, 4}, {find}}, {15, 20, {5, 5, 0, 0, 0}, {}}};
  ChunkScheduler scheduler(10, 22, 1, finished);
  std::vector<std::pair<int64_t, int64_t>> chunks;
  for (Chunk chunk; (chunk = scheduler.next_chunk(0, 100)).count > 0;) {
    chunks.emplace_back(chunk.first, chunk.count);
    scheduler.report(chunk.first, chunk.first + chunk.count, {}, {}, 1);
  }
  EXPECT_EQ(chunks, (std::vector<std::pair<int64_t, int64_t>>{{10, 2}, {14, 1}, {20, 2}}));
  std::vector<int64_t> finds, ends;
  OrderedFinds::Event event;
  while (scheduler.next(event)) (event.kind == OrderedFinds::Event::Kind::find ? finds : ends).push_back(event.window);
  EXPECT_EQ(finds, std::vector<int64_t>{13});
  EXPECT_EQ(ends.size(), 12u);
}
