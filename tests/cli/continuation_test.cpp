// Every find exactly once across a stop: a run stopped right after its k-th find
// (by SIGINT, sent by the program's test variant as that find is written), then
// continued with the --start its closing line names, writes the finds of one
// uninterrupted run, none twice and none missed, on one thread and on two.
#include <gtest/gtest.h>

#include "tests/cli/cli_support.h"

TEST(Continuation, StopRightAfterAFindThenContinueWritesEveryFindOnce) {
  // The default start: its finds lie windows apart, each in a window that is still
  // being tested when the find is written.
  const int count = 5;
  const std::vector<std::string> search = {"--format", "jsonl", "--count", std::to_string(count)};
  const Outcome whole = run_cli(joined(search, {"-t", "1"}));
  ASSERT_EQ(whole.status, 0);
  const std::vector<std::string> all = finds_of(whole.out);
  ASSERT_EQ(all.size(), size_t(count));
  for (const char* threads : {"1", "2"}) {
    for (int k : {1, 3}) {
      SCOPED_TRACE(std::string(threads) + " threads, stopped after find " + std::to_string(k));
      const Outcome stopped =
          run_cli(joined(search, {"-t", threads}), {}, -1, {"NORVANE_TEST_INTERRUPT_AFTER_FIND=" + std::to_string(k)});
      EXPECT_EQ(stopped.status, 130) << stopped.err;
      std::vector<std::string> finds = finds_of(stopped.out);
      ASSERT_EQ(finds.size(), size_t(k));
      const std::string next = continuation(stopped.err);
      ASSERT_FALSE(next.empty()) << stopped.err;
      const Outcome rest =
          run_cli({"--start", next, "--format", "jsonl", "-t", threads, "--count", std::to_string(count - k)});
      EXPECT_EQ(rest.status, 0) << rest.err;
      const std::vector<std::string> more = finds_of(rest.out);
      finds.insert(finds.end(), more.begin(), more.end());
      EXPECT_EQ(finds, all);
    }
  }
}

// The closing totals count the windows finished in order (and, at the last find,
// its window up to it): the same for every number of threads, in the closing line
// and in the JSON closing object.
TEST(Continuation, ClosingTotalsAreTheSameForEveryThreadCount) {
  const std::vector<std::vector<std::string>> cases = {
      {"--count", "2"},                                                   // ends at a find
      {"--start", "0999183000", "--count", "100", "--max-windows", "2"},  // ends at the window limit
      {"--start", std::string(199, '1') + "0", "--max-windows", "3"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args[1]);
    const std::vector<std::string> jsonl = joined(args, {"--format", "jsonl"});
    const Outcome one = run_cli(joined(jsonl, {"-t", "1"}));
    for (const char* threads : {"2", "3"}) {
      SCOPED_TRACE(std::string(threads) + " threads");
      const Outcome more = run_cli(joined(jsonl, {"-t", threads}));
      EXPECT_EQ(more.status, one.status);
      EXPECT_EQ(closing_totals(more), closing_totals(one));
    }
  }
}
