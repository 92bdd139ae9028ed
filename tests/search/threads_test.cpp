// Runs on worker threads against the run on the calling thread: the same lines in
// the same order, the same windows finished and finds, for every thread count, also
// with workers slowed down at random; a worker's error ends the run once.
#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "search/window_worker.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/gmp_oracle.h"
#include "tests/support/process_threads.h"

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
  std::vector<std::string> lines;  // the time line left out
  std::vector<std::string> errors;
  int64_t windows = 0;
  int32_t found = 0;
};

RunResult run(const RunCase& c, int threads) {
  ScriptedSearch s;
  s.front_end.start = c.start;
  s.front_end.wanted = c.wanted;
  s.front_end.min_divisor = c.min_divisor;
  s.front_end.max_divisor = c.max_divisor;
  s.search.set_threads(threads);
  s.search.set_window_limit(c.window_limit);
  s.search.Button1Click();
  RunResult r;
  for (const std::string& line : s.front_end.lines)
    if (!line.starts_with("Zeit: ")) r.lines.push_back(line);
  r.errors = s.front_end.errors;
  r.windows = s.search.progress().windows;
  r.found = s.search.progress().found;
  EXPECT_FALSE(s.search.running());
  EXPECT_EQ(s.front_end.button_captions, (std::vector<std::string>{"Abbruch", "Suche"}));
  return r;
}

void expect_same(const RunResult& threaded, const RunResult& single) {
  EXPECT_EQ(threaded.lines, single.lines);
  EXPECT_EQ(threaded.errors, single.errors);
  EXPECT_EQ(threaded.windows, single.windows);
  EXPECT_EQ(threaded.found, single.found);
}

// Sets the engine's test hook for the lifetime of the object.
struct EngineHook {
  explicit EngineHook(std::function<void(int64_t)> hook) { window_test_hook = std::move(hook); }
  ~EngineHook() { window_test_hook = nullptr; }
};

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
    const RunResult single = run(c, 1);
    EXPECT_TRUE(single.errors.empty());
    for (int threads : {2, 3, 8}) {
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
  EngineHook hook([&](int64_t) {
    int delay = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      delay = static_cast<int>(random() % 4000);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
  });
  for (const RunCase& c : {CASES[0], CASES[4]}) {
    SCOPED_TRACE(c.name);
    const RunResult single = run(c, 1);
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
  const RunResult single = run(c, 1);
  const int threads_before = thread_count();
  for (int64_t failing_window : {0, 3, 7}) {
    EngineHook hook([failing_window](int64_t window) {
      if (window == failing_window) throw MPXMemory("mp_init_prim: alloc");
    });
    for (int threads : {2, 4}) {
      SCOPED_TRACE("window " + std::to_string(failing_window) + ", " + std::to_string(threads) + " threads");
      const RunResult failed = run(c, threads);
      EXPECT_EQ(failed.errors, std::vector<std::string>{"mp_init_prim: alloc"});
      EXPECT_TRUE(std::find(failed.lines.begin(), failed.lines.end(), "----------") == failed.lines.end());
      ASSERT_LE(failed.lines.size(), single.lines.size());
      EXPECT_TRUE(std::equal(failed.lines.begin(), failed.lines.end(), single.lines.begin()));
      EXPECT_LE(failed.windows, failing_window);
      EXPECT_EQ(thread_count(), threads_before);
    }
  }
}

// A stop request during a threaded run ends it with its end lines and a prefix of
// the full output.
TEST(ThreadedRun, StopEndsTheRunWithAPrefixOfTheOutput) {
  const RunCase c{"a hundred wanted", "1000000000", 100, 20};
  const RunResult single = run(c, 1);
  ScriptedSearch s;
  s.front_end.start = c.start;
  s.front_end.wanted = c.wanted;
  s.search.set_threads(3);
  s.search.set_window_limit(c.window_limit);
  EngineHook hook([&s](int64_t window) {
    if (window == 6) s.search.stop();
  });
  s.search.Button1Click();
  ASSERT_GE(s.front_end.lines.size(), 2u);
  EXPECT_EQ(s.front_end.lines.back(), "----------");
  const std::vector<std::string> written(s.front_end.lines.begin(), s.front_end.lines.end() - 2);
  ASSERT_LT(written.size(), single.lines.size());
  EXPECT_TRUE(std::equal(written.begin(), written.end(), single.lines.begin()));
  EXPECT_LE(s.search.progress().windows, 6);
  EXPECT_FALSE(s.search.running());
}
