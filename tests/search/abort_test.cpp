// An abort takes effect at once whatever the start: the run pumps events while it
// builds its table and between member tests, and after the press it begins no
// further Fermat test (on worker threads: none after the one each worker is in).
#include <gtest/gtest.h>

#include "tests/support/scripted_front_end.h"

namespace {

// 700 digits: one window takes seconds of member tests.
const std::string LONG_START = "7" + std::string(698, '3') + "0";
const std::vector<std::string> END_LINES = {"----------"};

void expect_aborted_idle(const ScriptedSearch& s) {
  ASSERT_GE(s.front_end.lines.size(), 2u);
  EXPECT_TRUE(s.front_end.lines[s.front_end.lines.size() - 2].starts_with("Zeit: "));
  EXPECT_EQ(s.front_end.lines.back(), "----------");
  EXPECT_TRUE(s.front_end.errors.empty());
  EXPECT_FALSE(s.search.running());
  EXPECT_EQ(s.front_end.button_captions, (std::vector<std::string>{"Abbruch", "Suche"}));
}

}  // namespace

// The table of a 3000-digit start takes a while to build; a press during the
// build ends the run before any window.
TEST(Abort, DuringTheTableBuild) {
  for (int threads : {1, 2}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ScriptedSearch s;
    s.front_end.start = std::string(3000, '7') + "0";
    s.front_end.tick = 200;  // every poll finds the last pump long past
    s.search.set_threads(threads);
    bool pressed_during_build = false;
    s.front_end.on_process_events = [&] {
      if (s.front_end.process_events_calls == 3) {
        pressed_during_build = !s.front_end.last_progress.table_built;
        s.search.Button1Click();
      }
    };
    s.search.Button1Click();
    EXPECT_TRUE(pressed_during_build);
    EXPECT_EQ(s.front_end.process_events_calls, 3);
    EXPECT_EQ(s.front_end.lines.size(), 2u);
    expect_aborted_idle(s);
    EXPECT_EQ(s.search.progress().windows, 0);
    EXPECT_EQ(s.search.progress().fermat_tests, 0);
  }
}

// On the window's run, a press between member tests of a long start stops the
// run before the next member's test.
TEST(Abort, BetweenMemberTestsOnOneThread) {
  ScriptedSearch s;
  s.front_end.start = LONG_START;
  s.front_end.wanted = 100;
  s.front_end.tick = 200;
  int64_t fermat_at_press = -1;
  s.front_end.on_process_events = [&] {
    if (fermat_at_press < 0 && s.front_end.last_progress.fermat_tests >= 3) {
      fermat_at_press = s.front_end.last_progress.fermat_tests;
      s.search.Button1Click();
    }
  };
  s.search.Button1Click();
  expect_aborted_idle(s);
  EXPECT_EQ(s.search.progress().fermat_tests, fermat_at_press);
  EXPECT_EQ(s.search.progress().windows, 0);  // the press came inside the first window
}

// On worker threads, each worker ends the Fermat test it is in and starts none.
TEST(Abort, BetweenMemberTestsOnThreads) {
  constexpr int THREADS = 2;
  ScriptedSearch s;
  s.front_end.start = LONG_START;
  s.front_end.wanted = 100;
  s.search.set_threads(THREADS);
  int64_t fermat_at_press = -1;
  s.front_end.on_process_events = [&] {
    if (fermat_at_press < 0 && s.front_end.last_progress.fermat_tests >= 4) {
      fermat_at_press = s.front_end.last_progress.fermat_tests;
      s.search.Button1Click();
    }
  };
  s.search.Button1Click();
  expect_aborted_idle(s);
  ASSERT_GE(fermat_at_press, 4);
  // A worker may have finished one test after the count was read and be inside
  // another when it sees the press.
  EXPECT_LE(s.search.progress().fermat_tests, fermat_at_press + 2 * THREADS);
}
