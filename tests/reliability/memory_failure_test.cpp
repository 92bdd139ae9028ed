// The search under memory failure: with the heap helpers failing after k
// successful allocations, for every k below the number of allocations that a
// small search makes, the run ends with a memory message, leaves the search idle,
// and the next run finds the same quadruplet. That every number is released is
// shown by the sanitizer build, whose leak check covers these runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/support/known_quadruplets.h"
#include "tests/support/recorded_run.h"
#include "tests/support/scripted_form.h"
#include "tests/support/gmp_oracle.h"
#include "tests/support/process_threads.h"

namespace {

// The first quadruplet above this start, 1000005711, lies in the first window.
const char* const SMALL_START = "1000000000";
// The library's two memory messages, and the search's own for the prime generator.
const std::set<std::string> MEMORY_MESSAGES = {"mp_init_prim: alloc", "mp_grow: realloc",
                                               "build_prime_table: out of memory"};
const std::vector<std::string> IDLE_AGAIN = {"Abbruch", "Suche"};
// A bound on the sweep; the small search makes a few dozen allocations.
constexpr int64_t MAX_ALLOCATIONS = 1000;

struct Outcome {
  std::vector<std::string> lines;
  std::vector<std::string> errors;
  std::vector<std::string> captions;
  bool running = false;
};

// One run of at most one window of the window's search button, with the heap
// failing after `limit` successful allocations (negative: no limit).
Outcome run(ScriptedWindow& s, int64_t limit) {
  ScriptedForm& form = s.form;
  form.start = SMALL_START;
  s.search.set_window_limit(1);
  form.lines.clear();
  form.errors.clear();
  form.button_captions.clear();
  {
    AllocLimit guard(limit);
    s.search.Button1Click();
  }
  return {form.lines, form.errors, form.button_captions, s.search.running()};
}

// The same on worker threads, through the search kept in `run`.
Outcome run(RecordedRun& recorded, int64_t limit, int threads) {
  RunRequest request;
  request.start = SMALL_START;
  request.end_window = 1;
  request.threads = threads;
  recorded.lines.clear();
  recorded.errors.clear();
  {
    AllocLimit guard(limit);
    recorded.run(request);
  }
  return {recorded.lines, recorded.errors, {}, recorded.search.running()};
}

TEST(MemoryFailure, EveryAllocationOfASmallSearchFailsCleanly) {
  ScriptedWindow s;
  const Outcome clean = run(s, -1);
  ASSERT_TRUE(clean.errors.empty());
  ASSERT_EQ(clean.lines.size(), 6u);  // the quadruplet's four entries and the end lines
  ASSERT_EQ(clean.lines[0], known_entries("first-above-1e9")[0]);

  // Raise the limit one allocation at a time until the run no longer fails.
  int64_t k = 0;
  for (; k < MAX_ALLOCATIONS; ++k) {
    SCOPED_TRACE("failing after " + std::to_string(k) + " allocations");
    const Outcome failed = run(s, k);
    EXPECT_EQ(mp_error, 0);
    EXPECT_FALSE(failed.running);
    EXPECT_EQ(failed.captions, IDLE_AGAIN);
    if (failed.errors.empty()) {
      EXPECT_EQ(failed.lines, clean.lines);
      break;
    }
    ASSERT_EQ(failed.errors.size(), 1u);
    EXPECT_TRUE(MEMORY_MESSAGES.contains(failed.errors[0])) << failed.errors[0];
    EXPECT_TRUE(failed.lines.empty());

    const Outcome next = run(s, -1);
    EXPECT_TRUE(next.errors.empty());
    EXPECT_EQ(next.lines, clean.lines);
  }
  EXPECT_LT(k, MAX_ALLOCATIONS) << "the run never got enough memory";
  // The run's four numbers and the prime generator's two blocks come first.
  EXPECT_GE(k, 6) << "the sweep ended before the table build";
  RecordProperty("allocations", std::to_string(k));
}

// On worker threads an allocation may fail in any of them, while others go on:
// whichever fails, the run ends through the error path once, with a memory message
// and no end lines, only lines of the quadruplet before it, no thread left running,
// and the next run finds the quadruplet again.
TEST(MemoryFailure, AllocationFailuresOnWorkerThreadsEndTheRunOnce) {
  RecordedRun s;
  const Outcome clean = run(s, -1, 1);
  ASSERT_EQ(clean.lines.size(), 4u);
  const int threads_before = thread_count();
  int failures = 0;
  for (int threads : {2, 3}) {
    for (int64_t k = 0; k < MAX_ALLOCATIONS; ++k) {
      SCOPED_TRACE(std::to_string(threads) + " threads, failing after " + std::to_string(k) + " allocations");
      const Outcome failed = run(s, k, threads);
      EXPECT_FALSE(failed.running);
      EXPECT_EQ(thread_count(), threads_before);
      if (failed.errors.empty()) {
        EXPECT_EQ(failed.lines, clean.lines);
        break;
      }
      ++failures;
      ASSERT_EQ(failed.errors.size(), 1u);
      EXPECT_TRUE(MEMORY_MESSAGES.contains(failed.errors[0])) << failed.errors[0];
      ASSERT_LE(failed.lines.size(), 4u);  // the quadruplet's entries at most
      EXPECT_TRUE(std::equal(failed.lines.begin(), failed.lines.end(), clean.lines.begin()));
      EXPECT_EQ(run(s, -1, threads).lines, clean.lines);
    }
  }
  EXPECT_GT(failures, 6);
}

}  // namespace
