// Runs on worker threads against the run on the calling thread: the same lines in
// the same order, the same windows finished, finds and counters of the windows
// finished, for every thread count, also with workers slowed down at random; a
// worker's error ends the run once.
#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "tests/search/window_hook.h"
#include "tests/support/gmp_oracle.h"
#include "tests/support/process_threads.h"
#include "tests/support/recorded_run.h"

namespace {

struct RunCase {
  const char* name;
  std::string start;
  int32_t wanted;
  int64_t window_limit;  // 0: none
  const char* min_divisor = "3";
  const char* max_divisor = "10000";
};

struct RunResult {
  std::vector<std::string> lines;
  std::vector<std::string> errors;
  std::vector<int64_t> windows_finished;
  RunEnd how = RunEnd::error;
  int64_t windows = 0;
  int32_t found = 0;
  SearchCounts finished;  // the work of the windows finished in order
};

// The run of a case on the calling thread (threads 0) or on worker threads.
RunResult run(const RunCase& c, int threads) {
  RunRequest request;
  request.start = c.start;
  request.wanted = c.wanted;
  request.divisors = {std::stoi(c.min_divisor), std::stoi(c.max_divisor)};
  request.end_window = c.window_limit;
  request.on_calling_thread = threads == 0;
  request.threads = std::max(threads, 1);
  RecordedRun recorded;
  recorded.run(request);
  EXPECT_FALSE(recorded.search.running());
  return {recorded.lines,    recorded.errors,      recorded.windows_finished, recorded.how,
          recorded.last.windows, recorded.last.found, recorded.last.finished};
}

void expect_same(const RunResult& threaded, const RunResult& single) {
  EXPECT_EQ(threaded.lines, single.lines);
  EXPECT_EQ(threaded.errors, single.errors);
  EXPECT_EQ(threaded.windows_finished, single.windows_finished);
  EXPECT_EQ(threaded.how, single.how);
  EXPECT_EQ(threaded.windows, single.windows);
  EXPECT_EQ(threaded.found, single.found);
  EXPECT_EQ(threaded.finished, single.finished);
}

const std::string DEFAULT_START = std::string(99, '1') + "0";

const RunCase CASES[] = {
    {"default search", DEFAULT_START, 1, 0},
    {"200 digits, window limit", std::string(199, '1') + "0", 2, 5},
    // 1000182991 sits at position 999,991 of the first window: the last candidate.
    {"window border", "0999183000", 100, 2},
    {"three wanted", "1000000000", 3, 0},
    {"a hundred wanted", "1000000000", 100, 0},
    // The first quadruplet, 1000005711, lies in window 1: the last window of the
    // first chunk a worker takes.
    {"first find in a chunk's last window", "0999000000", 1, 0},
    {"empty divisor range", "1000000000", 1, 3, "40000", "10000"},
};

}  // namespace

TEST(ThreadedRun, GivesTheLinesOfTheRunOnOneThread) {
  for (const RunCase& c : CASES) {
    SCOPED_TRACE(c.name);
    const RunResult single = run(c, 0);
    EXPECT_TRUE(single.errors.empty());
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      expect_same(run(c, threads), single);
    }
  }
}

// Workers that take random breaks finish their windows out of order; the finds
// still come out in ascending order.
TEST(ThreadedRun, SlowedWorkersStillGiveOrderedFinds) {
  std::mutex mutex;
  std::mt19937 random(12345);
  WindowHook hook([&](int64_t) {
    int delay = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      delay = static_cast<int>(random() % 4000);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
  });
  for (const RunCase& c : {CASES[0], CASES[4]}) {
    SCOPED_TRACE(c.name);
    const RunResult single = run(c, 0);
    for (int threads : {2, 5}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      expect_same(run(c, threads), single);
    }
  }
}

// An error inside one worker ends the run through the error path: its message
// once, no end lines, only finds of earlier windows before it, no thread left.
TEST(ThreadedRun, ErrorInAWorkerEndsTheRunOnce) {
  const RunCase c{"a hundred wanted", "1000000000", 100, 12};
  const RunResult single = run(c, 0);
  const int threads_before = thread_count();
  for (int64_t failing_window : {0, 3, 7}) {
    WindowHook hook([failing_window](int64_t window) {
      if (window == failing_window) throw MPXMemory("mp_init_prim: alloc");
    });
    for (int threads : {2, 4}) {
      SCOPED_TRACE("window " + std::to_string(failing_window) + ", " + std::to_string(threads) + " threads");
      const RunResult failed = run(c, threads);
      EXPECT_EQ(failed.errors, std::vector<std::string>{"mp_init_prim: alloc"});
      EXPECT_EQ(failed.how, RunEnd::error);
      ASSERT_LE(failed.lines.size(), single.lines.size());
      EXPECT_TRUE(std::equal(failed.lines.begin(), failed.lines.end(), single.lines.begin()));
      EXPECT_LE(failed.windows, failing_window);
      EXPECT_EQ(settled_thread_count(threads_before), threads_before);
    }
  }
}

// A stop request during a threaded run ends it with a prefix of the full output.
TEST(ThreadedRun, StopEndsTheRunWithAPrefixOfTheOutput) {
  const RunCase c{"a hundred wanted", "1000000000", 100, 20};
  const RunResult single = run(c, 0);
  RecordedRun recorded;
  RunRequest request;
  request.start = c.start;
  request.wanted = c.wanted;
  request.threads = 3;
  request.end_window = c.window_limit;
  WindowHook hook([&recorded](int64_t window) {
    if (window == 6) recorded.search.stop();
  });
  recorded.run(request);
  EXPECT_EQ(recorded.how, RunEnd::stopped);
  ASSERT_LT(recorded.lines.size(), single.lines.size());
  EXPECT_TRUE(std::equal(recorded.lines.begin(), recorded.lines.end(), single.lines.begin()));
  EXPECT_LE(recorded.last.windows, 6);
  EXPECT_FALSE(recorded.search.running());
}
