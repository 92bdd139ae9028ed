// An abort of the window's run takes effect at once whatever the start: the run
// pumps events while it builds its table and between member tests, and after the
// press it begins no further Fermat test.
#include <gtest/gtest.h>

#include "tests/support/scripted_form.h"

namespace {

// 700 digits: one window takes seconds of member tests.
const std::string LONG_START = "7" + std::string(698, '3') + "0";

void expect_aborted_idle(const ScriptedWindow& s) {
  ASSERT_GE(s.form.lines.size(), 2u);
  EXPECT_TRUE(s.form.lines[s.form.lines.size() - 2].starts_with("Zeit: "));
  EXPECT_EQ(s.form.lines.back(), "----------");
  EXPECT_TRUE(s.form.errors.empty());
  EXPECT_FALSE(s.search.running());
  EXPECT_EQ(s.form.button_captions, (std::vector<std::string>{"Abbruch", "Suche"}));
}

}  // namespace

// The table of a 3000-digit start takes a while to build; a press during the
// build ends the run before any window.
TEST(Abort, DuringTheTableBuild) {
  ScriptedWindow s;
  s.form.start = std::string(3000, '7') + "0";
  s.form.tick = 200;  // every poll finds the last pump long past
  bool pressed_during_build = false;
  s.form.on_process_events = [&] {
    if (s.form.process_events_calls == 3) {
      pressed_during_build = !s.search.progress().table_built;
      s.search.Button1Click();
    }
  };
  s.search.Button1Click();
  EXPECT_TRUE(pressed_during_build);
  EXPECT_EQ(s.form.process_events_calls, 3);
  EXPECT_EQ(s.form.lines.size(), 2u);
  expect_aborted_idle(s);
  EXPECT_EQ(s.search.progress().windows, 0);
  EXPECT_EQ(s.search.progress().all.fermat_tests, 0);
}

// A press between member tests of a long start stops the run before the next
// member's test.
TEST(Abort, BetweenMemberTests) {
  ScriptedWindow s;
  s.form.start = LONG_START;
  s.form.wanted = 100;
  s.form.tick = 200;
  int64_t fermat_at_press = -1;
  s.form.on_process_events = [&] {
    if (fermat_at_press < 0 && s.search.progress().all.fermat_tests >= 3) {
      fermat_at_press = s.search.progress().all.fermat_tests;
      s.search.Button1Click();
    }
  };
  s.search.Button1Click();
  expect_aborted_idle(s);
  EXPECT_EQ(s.search.progress().all.fermat_tests, fermat_at_press);
  EXPECT_EQ(s.search.progress().windows, 0);  // the press came inside the first window
}
