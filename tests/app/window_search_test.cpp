// Whole runs of the window's search button against a plain GMP search of the same
// range, and its handling of its fields, abort, clock and errors.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/gmp_reference_search.h"
#include "tests/support/known_quadruplets.h"
#include "tests/support/scripted_form.h"
#include "tests/support/gmp_oracle.h"

namespace {

const std::string DEFAULT_START = std::string(99, '1') + "0";
const std::vector<std::string> END_LINES = {"Zeit: 0 s ", "----------"};

// What the run should write, found by the GMP search from origin (a multiple
// of 10): the memo lines of the quadruplets (without the end lines), and more.
struct Expected {
  std::vector<std::string> lines;
  int64_t windows = 0;
  int64_t refreshes = 0;         // event pumps the run makes
  int near_misses = 0;           // candidates whose first three members passed
};

Expected expected_run(const std::string& origin, uint32_t min_divisor, uint32_t max_divisor, int wanted,
                      int64_t max_windows) {
  const std::vector<uint32_t>& primes = reference::sieving_primes();
  Mpz o(origin.c_str());
  reference::WindowCounter counter(o, primes);
  Expected e;
  int found = 0;
  Mpz n;
  while (found < wanted && e.windows < max_windows) {
    counter.next_window();
    ++e.windows;
    int hit_counter = 1;
    for (int32_t p = 1; p <= 999991; p += 10) {
      if (counter.hit(p)) {
        ++hit_counter;
        mpz_add_ui(n, counter.origin(), p);
        reference::MemberResult members[4];
        const int passed = reference::passing_members(n, min_divisor, max_divisor, primes, members);
        if (passed == 3) ++e.near_misses;
        if (passed == 4) {
          ++found;
          for (const reference::MemberResult& m : members)
            e.lines.push_back(m.member + "\r\n  = " + std::to_string(m.f) + " \u00B7 " + m.cofactor);
          if (wanted > 1) e.lines.push_back("");
        }
      }
      if (hit_counter % 100 == 0) ++e.refreshes;
      if (found >= wanted) break;
    }
  }
  return e;
}

std::vector<std::string> with_end_lines(std::vector<std::string> lines) {
  lines.insert(lines.end(), END_LINES.begin(), END_LINES.end());
  return lines;
}

void expect_idle_after_run(const ScriptedWindow& s) {
  EXPECT_FALSE(s.search.running());
  EXPECT_EQ(s.form.button_captions, (std::vector<std::string>{"Abbruch", "Suche"}));
}

}  // namespace

// The window's default search: 99 ones followed by 0, divisors 3 to 10000, one
// quadruplet. It is found 54 windows on, and nothing before it qualifies.
TEST(SearchRun, DefaultSearchFindsTheFirstQuadruplet) {
  ScriptedWindow s;
  s.search.Button1Click();
  const std::vector<std::string> quadruplet = known_entries("default-search");
  EXPECT_EQ(s.form.lines, with_end_lines(quadruplet));
  EXPECT_TRUE(s.form.errors.empty());
  EXPECT_TRUE(s.form.start_texts_set.empty());
  expect_idle_after_run(s);

  const Expected e = expected_run(DEFAULT_START, 3, 10000, 1, 100);
  EXPECT_EQ(e.lines, quadruplet);
  // The window of the find is left at the find: it does not count as finished.
  EXPECT_EQ(s.search.progress().windows, e.windows - 1);
  EXPECT_EQ(s.form.process_events_calls, e.refreshes);
}

// Small starts, whole windows, every quadruplet: the same lines as the GMP search.
TEST(SearchRun, WindowsMatchThePlainSearch) {
  struct Case {
    const char* name;
    const char* start;
    const char* max_divisor;
    const char* min_divisor;
    const char* origin;
    uint32_t max, min;
    int64_t windows;
  };
  // 1000182991 is a quadruplet: the first two cases put it at position 999,991
  // of the first window and at position 1 of the second.
  const Case cases[] = {
      {"quadruplet at 999991", "0999183000", "", "", "999183000", 10000, 3, 2},
      {"quadruplet at 1 of the next window", "0999182990", "500", "0", "999182990", 1000, 3, 2},
      {"largest divisor above the cap", "+1000000000", "20000000", "2", "1000000000", 10000000, 3, 1},
      {"smallest divisor above the cap", "1000000000", "32767", "40000", "1000000000", 32767, 40000, 1},
      {"smallest above an odd prime bound", "1000000000", "1009", "2000", "1000000000", 1009, 2000, 1},
      {"narrow range", "1000000000", "1000", "400", "1000000000", 1000, 400, 1},
  };
  int near_misses = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWindow s;
    s.form.start = c.start;
    s.form.max_divisor = c.max_divisor;
    s.form.min_divisor = c.min_divisor;
    s.form.wanted = 100;
    s.search.set_window_limit(c.windows);
    s.search.Button1Click();
    const Expected e = expected_run(c.origin, c.min, c.max, 100, c.windows);
    EXPECT_EQ(s.form.lines, with_end_lines(e.lines));
    EXPECT_EQ(s.form.process_events_calls, e.refreshes);
    EXPECT_EQ(s.search.progress().windows, c.windows);
    EXPECT_TRUE(s.form.errors.empty());
    expect_idle_after_run(s);
    near_misses += e.near_misses;
  }
  // The quadruplet at the window border is written once.
  const std::string border = known_entries("window-border")[0];
  ScriptedWindow s;
  s.form.start = "0999183000";
  s.form.wanted = 100;
  s.search.set_window_limit(2);
  s.search.Button1Click();
  EXPECT_EQ(std::count(s.form.lines.begin(), s.form.lines.end(), border), 1);
  // Candidates whose fourth member failed were among those scanned, and wrote nothing.
  EXPECT_GT(near_misses, 0);
}

// Beyond 695 digits a counter of 1 may have wrapped, and the member test falls
// back to trial division; the results stay those of the plain search.
TEST(SearchRun, LongStartMatchesThePlainSearch) {
  const std::string origin = "7" + std::string(698, '3') + "0";  // 700 digits
  ScriptedWindow s;
  s.form.start = origin;
  s.form.min_divisor = "400";
  s.form.max_divisor = "1000";
  s.form.wanted = 100;
  s.search.set_window_limit(1);
  s.search.Button1Click();
  const Expected e = expected_run(origin, 400, 1000, 100, 1);
  EXPECT_EQ(s.form.lines, with_end_lines(e.lines));
  EXPECT_TRUE(s.form.errors.empty());
}

TEST(SearchRun, StartIsMovedUpToAMultipleOfTen) {
  // 1000005711 is a quadruplet; a start on it moves to 1000005720 and passes it.
  ScriptedWindow s;
  s.form.start = "1000005711";
  s.search.set_window_limit(3);
  s.search.Button1Click();
  const Expected e = expected_run("1000005720", 3, 10000, 1, 3);
  ASSERT_EQ(e.lines.size(), 4u);
  EXPECT_EQ(s.form.lines, with_end_lines(e.lines));
  EXPECT_TRUE(s.form.start_texts_set.empty());
}

TEST(SearchRun, StartShorterThanTenCharactersIsReplaced) {
  struct Case {
    const char* start;
    bool replaced;
  };
  const Case cases[] = {
      {"12345", true},
      {"\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18\uFF19", true},  // nine characters in 27 bytes
      {"0000012340", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    ScriptedWindow s;
    s.form.start = c.start;
    s.search.set_window_limit(1);
    s.search.Button1Click();
    if (c.replaced) {
      EXPECT_EQ(s.form.start_texts_set, std::vector<std::string>{"100000000"});
      EXPECT_EQ(s.form.start, "100000000");
      // The first candidate is 100000001.
      EXPECT_EQ(s.form.lines, with_end_lines(expected_run("100000000", 3, 10000, 1, 1).lines));
    } else {
      EXPECT_TRUE(s.form.start_texts_set.empty());
    }
    EXPECT_TRUE(s.form.errors.empty());
  }
}

TEST(SearchRun, NegativeStartFindsNothing) {
  ScriptedWindow s;
  s.form.start = "-100000000000";
  s.search.set_window_limit(2);
  s.search.Button1Click();
  EXPECT_EQ(s.form.lines, END_LINES);
  EXPECT_GT(s.search.progress().finished.hits, 0);
  EXPECT_EQ(s.search.progress().windows, 2);
  expect_idle_after_run(s);
}

TEST(SearchRun, BadFieldsEndTheRunAndTheNextPressStartsAnother) {
  struct Case {
    const char* start;
    const char* max_divisor;
    const char* min_divisor;
    const char* message;
  };
  const Case cases[] = {
      {"1000000000", "abc", "3", "'abc' is not a valid integer value"},
      {"1000000000", "10000", " ", "' ' is not a valid integer value"},
      {"1000000000", "99999999999", "3", "'99999999999' is not a valid integer value"},
      {"10000x0000", "10000", "3", "s_mp_read_radix: invalid char in str"},
      {"x000000000", "10000", "3", "s_mp_read_radix: invalid number syntax"},
  };
  ScriptedWindow s;
  for (const Case& c : cases) {
    s.form = ScriptedForm{};
    s.form.start = c.start;
    s.form.max_divisor = c.max_divisor;
    s.form.min_divisor = c.min_divisor;
    s.search.Button1Click();
    EXPECT_EQ(s.form.errors, std::vector<std::string>{c.message});
    EXPECT_TRUE(s.form.lines.empty());
    expect_idle_after_run(s);
  }
  s.form = ScriptedForm{};
  s.form.start = "1000000000";
  s.search.set_window_limit(1);
  s.search.Button1Click();
  EXPECT_TRUE(s.form.errors.empty());
  EXPECT_EQ(s.form.lines, with_end_lines(expected_run("1000000000", 3, 10000, 1, 1).lines));
}

// A press during the event pump aborts: the run writes its time and separator,
// with the clock as it then stands and the user's decimal separator. A second
// press in the same pump starts nothing.
TEST(SearchRun, PressDuringThePumpAborts) {
  ScriptedWindow s;  // the default start: its windows have more than 99 hits
  s.form.wanted = 100;
  s.form.separator = ",";
  s.form.on_process_events = [&s] {
    s.form.now = 500;
    s.search.Button1Click();
    s.search.Button1Click();
  };
  s.search.Button1Click();
  EXPECT_EQ(s.form.process_events_calls, 1);
  ASSERT_GE(s.form.lines.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(s.form.lines.end() - 2, s.form.lines.end()),
            (std::vector<std::string>{"Zeit: 0,5 s ", "----------"}));
  EXPECT_EQ(s.form.time_label, "0,5 s ");
  EXPECT_EQ(std::count(s.form.lines.begin(), s.form.lines.end(), "----------"), 1);
  expect_idle_after_run(s);
}

// Whatever allocation fails, the run ends idle with the library's message and
// releases its numbers; a prime generator without memory ends it the same way.
TEST(SearchRun, MemoryErrorsEndTheRunCleanly) {
  ScriptedWindow s;
  std::vector<std::string> messages;
  for (int64_t limit = 0; limit < 20; ++limit) {
    s.form = ScriptedForm{};
    s.form.start = "1000000000";
    s.search.set_window_limit(1);
    {
      AllocLimit allocations(limit);
      s.search.Button1Click();
    }
    expect_idle_after_run(s);
    ASSERT_EQ(s.form.errors.size(), 1u) << "limit " << limit;
    EXPECT_TRUE(s.form.lines.empty());
    messages.push_back(s.form.errors[0]);
    if (messages.back() == "build_prime_table: out of memory") break;
  }
  EXPECT_EQ(messages.front(), "mp_init_prim: alloc");
  EXPECT_EQ(messages.back(), "build_prime_table: out of memory");

  s.form = ScriptedForm{};
  s.form.start = "1000000000";
  s.search.set_window_limit(1);
  s.search.Button1Click();
  EXPECT_TRUE(s.form.errors.empty());
  EXPECT_EQ(s.form.lines, with_end_lines(expected_run("1000000000", 3, 10000, 1, 1).lines));
}
