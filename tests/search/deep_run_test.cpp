// Runs with the deep sieve against the same runs with the table alone: the same
// finds in the same order, the same windows finished, the same hits before the deep
// sieve; only fewer hits are left for the member tests. Also on several threads, at
// window borders, and from starts so small that the depth must stay below them.
#include <gtest/gtest.h>

#include "tests/support/recorded_run.h"

namespace {

struct DeepCase {
  const char* name;
  std::string start;
  int32_t wanted;
  int64_t end_window;
  DivisorRange divisors{};
};

const DeepCase CASES[] = {
    {"default start, 3 wanted", std::string(99, '1') + "0", 3, 0},
    {"200 digits", std::string(199, '1') + "0", 1, 40},
    // 1000182991 at position 999,991 of the first window; the exactness limit of
    // this start is about 10^5, below the table's primes: no deep sieve at all.
    {"small start, window border", "0999183000", 100, 2},
    // The limit of 10^13 / 10000 = 10^9 lies between the table and the depth asked.
    {"start whose limit caps the depth", "10000000000000", 100, 10},
    {"narrow divisors", std::string(59, '7') + "0", 100, 6, {400, 1000}},
};

struct Result {
  std::vector<std::string> lines;
  std::vector<std::string> errors;
  std::vector<int64_t> windows_finished;
  RunEnd how;
  SearchProgress last;
};

Result run(const DeepCase& c, SieveDepth sieve, int threads) {
  RunRequest request;
  request.start = c.start;
  request.wanted = c.wanted;
  request.end_window = c.end_window;
  request.divisors = c.divisors;
  request.threads = threads;
  request.sieve = sieve;
  RecordedRun recorded;
  recorded.run(request);
  return {recorded.lines, recorded.errors, recorded.windows_finished, recorded.how, recorded.last};
}

SieveDepth fixed(uint64_t depth) {
  return {.mode = SieveDepth::Mode::fixed, .depth = depth, .memory_bytes = uint64_t{1} << 28};
}

}  // namespace

TEST(DeepRun, FindsWhatTheTableAloneFinds) {
  for (const DeepCase& c : CASES) {
    SCOPED_TRACE(c.name);
    const Result table = run(c, {}, 1);
    ASSERT_TRUE(table.errors.empty());
    for (const auto& [depth, threads] : {std::pair<uint64_t, int>{uint64_t{1} << 30, 1}, {uint64_t{1} << 30, 3},
                                         {1000000007, 2}}) {
      SCOPED_TRACE("depth " + std::to_string(depth) + ", " + std::to_string(threads) + " threads");
      const Result deep = run(c, fixed(depth), threads);
      EXPECT_TRUE(deep.errors.empty());
      EXPECT_EQ(deep.lines, table.lines);
      EXPECT_EQ(deep.windows_finished, table.windows_finished);
      EXPECT_EQ(deep.how, table.how);
      EXPECT_EQ(deep.last.found, table.last.found);
      EXPECT_EQ(deep.last.finished.hits, table.last.finished.hits);
      EXPECT_LE(deep.last.finished.hits_left, deep.last.finished.hits);
      EXPECT_LE(deep.last.finished.fermat_passes, table.last.finished.fermat_passes);
    }
  }
}

// A deep sieve removes hits, and reports its depth; where the start's limit leaves
// no prime above the table, nothing changes.
TEST(DeepRun, RemovesHitsAndReportsItsDepth) {
  const DeepCase long_start{"200 digits", std::string(199, '1') + "0", 1, 40};
  const Result deep = run(long_start, fixed(uint64_t{1} << 32), 2);
  EXPECT_EQ(deep.last.sieve_depth, uint64_t{1} << 32);
  // The first windows time the table's work; the others keep about 0.36 of their hits.
  EXPECT_LT(deep.last.finished.hits_left, deep.last.finished.hits / 2);

  const DeepCase small{"small start", "0999183000", 100, 2};
  const Result none = run(small, fixed(uint64_t{1} << 32), 2);
  EXPECT_EQ(none.last.sieve_depth, 0u);
  EXPECT_EQ(none.last.finished.hits_left, none.last.finished.hits);
}
