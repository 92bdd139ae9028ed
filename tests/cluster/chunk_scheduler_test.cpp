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
