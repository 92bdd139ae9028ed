// norvane-cli on a work unit: every window of the unit searched whatever it finds,
// exit status 0 and a closing line that names the unit and its result; the
// refusals of what cannot be a unit; and the plan's refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/units/units_support.h"
#include "units/shell_words.h"

// Checks work units from the command line: what a unit's search reports, which arguments
// norvane-cli and the planner refuse, and the quoting that planned lines rely on. A unit does not
// stop at the count the run wants, since finds are only weighed against that count when units are
// merged. Refusals have to give status 2 and, but for one, are compared with the complete error
// text, so a change of wording in either program has to be made here as well.
TEST(UnitRun, SearchesEveryWindowOfTheUnit) {
  ScratchDirectory dir;
  // 50:20 is a first window and a count, so the unit ends at window 69.
  const Outcome o = run_cli({"--count", "1", "--sieve-depth", "table", "--windows", "50:20", "--unit-result",
                             dir.path("u.json"), "--format", "jsonl"});
  EXPECT_EQ(o.status, 0) << o.err;
  // Both quadruplets of windows 50 to 69, though the run wants one.
  EXPECT_EQ(finds_of(o.out).size(), 2u) << o.out;
  const std::string line = closing_line(o.err);
  // 20 windows make 20000000 numbers, a million to a window. Only the start is compared because
  // the rest of the line varies.
  EXPECT_TRUE(line.starts_with("norvane-cli: unit searched: 20 windows, 20000000 numbers, ")) << line;
  EXPECT_NE(line.find(", 2 found, "), std::string::npos) << line;
  EXPECT_NE(line.find("; windows 50 to 69, the unit's result in '" + dir.path("u.json") + "'"), std::string::npos)
      << line;
  EXPECT_TRUE(std::filesystem::exists(dir.path("u.json")));
}

TEST(UnitRun, RefusesWhatCannotBeAUnit) {
  ScratchDirectory dir;
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::string hint = "\nTry 'norvane-cli --help' for more information.\n";
  // Each entry has one fault. 90:20 would end at window 109, past the limit of 100; "10" lacks its
  // count, and 5:0 asks for no windows.
  const std::vector<Case> cases = {
      {{"--windows", "0:10"},
       "norvane-cli: --windows: a work unit needs a fixed depth, --sieve-depth P or table, so that every host tests "
       "the same hits (auto sieves as deep as pays on the host that runs it)" + hint},
      {{"--unit-result", dir.path("u.json"), "--sieve-depth", "table"},
       "norvane-cli: --unit-result: a work unit is a range of windows: give them with --windows FIRST:COUNT" + hint},
      {{"--windows", "90:20", "--max-windows", "100", "--sieve-depth", "table"},
       "norvane-cli: --windows 90:20 reaches beyond --max-windows 100" + hint},
      {{"--windows", "10", "--sieve-depth", "table"},
       "norvane-cli: --windows: '10' is not FIRST:COUNT, a first window from 0 and a count of windows from 1, "
       "together below 10^12" + hint},
      {{"--windows", "5:0", "--sieve-depth", "table"},
       "norvane-cli: --windows: '5:0' is not FIRST:COUNT, a first window from 0 and a count of windows from 1, "
       "together below 10^12" + hint},
  };
  for (const Case& c : cases) {
    const Outcome o = run_cli(c.args);
    EXPECT_EQ(o.status, 2) << c.error;
    EXPECT_EQ(o.err, c.error);
  }
}

TEST(UnitPlan, RefusesARunItCannotSplit) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::string hint = "\nTry 'norvane-units --help' for more information.\n";
  const std::string p = "norvane-units plan: ";
  // The thread count and the output file are refused because they belong to single units or to the
  // merge, not to the run being split.
  const std::vector<Case> cases = {
      {{"--max-windows", "100"},
       p + "--sieve-depth: a work unit needs a fixed depth, P or table, so that every host tests the same hits (auto "
           "sieves as deep as pays on the host that runs it)" + hint},
      {{"--sieve-depth", "table"},
       p + "the run has no end: give --max-windows, or the windows to plan with --windows FIRST:COUNT" + hint},
      {{"--sieve-depth", "table", "--max-windows", "10", "-t", "4"},
       p + "--threads is no argument of the run: give it to each unit's norvane-cli" + hint},
      {{"--sieve-depth", "table", "--max-windows", "10", "-o", "finds.txt"},
       p + "--output: units write their finds to their results; norvane-units merge writes the run's output" + hint},
      {{"--sieve-depth", "table", "--max-windows", "10", "--count", "0"},
       p + "--count: '0' is not a whole number from 1 to 100" + hint},
  };
  for (const Case& c : cases) {
    // Every case gets a valid unit size, so that the refusal comes from the argument under test;
    // the missing size is tried separately below.
    const Outcome o = run_units(joined({"plan", "--unit-windows", "5"}, c.args));
    EXPECT_EQ(o.status, 2) << c.error;
    EXPECT_EQ(o.err, c.error);
  }
  const Outcome no_size = run_units({"plan", "--sieve-depth", "table", "--max-windows", "10"});
  EXPECT_EQ(no_size.status, 2);
  EXPECT_NE(no_size.err.find("--unit-windows is required"), std::string::npos) << no_size.err;
}

TEST(ShellWords, QuotedWordsSplitBackAsThemselves) {
  // Words that a careless quoting would lose or change: an empty one, blanks at the ends, a single
  // quote inside, and characters a shell would expand.
  const std::vector<std::string> words = {"plain", "10:20", "/a/b-c_d.json", "", " blanks ", "it's",
                                          "'\\\"$x`y`", "tab\there", "a*b?[c]"};
  std::string line;
  // The blank after the last word must not produce an additional empty word.
  for (const std::string& word : words) line += shell_quoted(word) + " ";
  EXPECT_EQ(shell_words(line), words) << line;
  // Words without special characters stay bare, which keeps planned lines readable.
  EXPECT_EQ(shell_quoted("--count"), "--count");
  EXPECT_EQ(shell_quoted("a b"), "'a b'");
  // A quote left open raises an error instead of yielding the words read so far.
  EXPECT_THROW(shell_words("--start 'open"), ShellWordsError);
}
