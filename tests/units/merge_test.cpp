// A run's units merged against the run itself, byte for byte (the times aside): at
// any split and in any order, on 1 and 3 threads, at table and at a fixed depth,
// ending at the count or at the window limit, in text and in JSON lines; the plan's
// lines run as units; and the units a merge refuses, each named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/units/units_support.h"
#include "units/shell_words.h"

namespace {

// Checks that a run split into units and merged again gives the output of the same run done in one
// piece. Each unit is searched by norvane-cli into its own result file, and norvane-units merge
// joins those files. The expected output comes from running norvane-cli on the undivided
// arguments, so no finds are written down here. Times differ between runs and are removed before
// comparing. The last test feeds the merge sets of units that do not make up one run and checks
// every problem it names.
struct MergeCase {
  const char* name;
  std::vector<std::string> run;  // the run's arguments
  std::vector<int64_t> split;    // the units' sizes, from window 0 on
  int threads;                   // of each unit
};

// Where a run has a window limit, its split adds up to it: 30 + 30 + 20 = 80 and 7 + 50 + 1 + 12 =
// 70. A sum below the limit could leave a gap that the merge refuses. In the case without a limit,
// the first window already holds the three finds wanted, so whatever the later units find must not
// appear in the merged output.
const std::vector<MergeCase> CASES = {
    {"the count reached in the last unit, table, three threads",
     {"--count", "2", "--max-windows", "80", "--sieve-depth", "table"}, {30, 30, 20}, 3},
    {"the window limit, JSON lines, a fixed depth, an uneven split, one thread",
     {"--count", "3", "--max-windows", "70", "--sieve-depth", "2e8", "--format", "jsonl"}, {7, 50, 1, 12}, 1},
    {"a fixed depth, three threads", {"--count", "2", "--max-windows", "70", "--sieve-depth", "2e8"}, {35, 35}, 3},
    {"three finds in the first window, units beyond them, no window limit",
     {"--start", "1000000000", "--count", "3", "--sieve-depth", "table"}, {1, 1, 2}, 3},
    {"one unit, JSON lines", {"--count", "1", "--max-windows", "60", "--sieve-depth", "table", "--format", "jsonl"},
     {60}, 1},
};

// The results of the units of `run` in the given sizes, from window 0 on.
std::vector<std::string> unit_results(const ScratchDirectory& dir, const std::vector<std::string>& run,
                                      const std::vector<int64_t>& split, int threads) {
  std::vector<std::string> results;
  int64_t first = 0;
  for (const int64_t count : split) {
    // Named by first window, which keeps the names distinct: the split 7, 50, 1, 12 gives unit-0,
    // unit-7, unit-57 and unit-58.
    results.push_back(dir.path("unit-" + std::to_string(first) + ".json"));
    const Outcome unit = run_unit(run, first, count, threads, results.back());
    EXPECT_EQ(unit.status, 0) << unit.err;
    first += count;
  }
  return results;
}

// The problems a merge of `results` names, one a line.
std::vector<std::string> merge_problems(const std::vector<std::string>& results) {
  const Outcome o = run_units(joined({"merge"}, results));
  EXPECT_EQ(o.status, 2) << o.out << o.err;
  // A refused merge must leave standard output empty, so that no partial result passes for a run.
  EXPECT_TRUE(o.out.empty());
  return split_lines(o.err);
}

}  // namespace

TEST(UnitMerge, UnitsMergedAreTheRun) {
  for (const MergeCase& c : CASES) {
    ScratchDirectory dir;
    const Outcome single = run_cli(joined(c.run, {"-t", "1"}));
    // Status 1 is accepted beside 0 because a case may end at its window limit instead of its
    // count. The merge below has to return 0 either way.
    ASSERT_TRUE(single.status == 0 || single.status == 1) << c.name << "\n" << single.err;
    std::vector<std::string> results = unit_results(dir, c.run, c.split, c.threads);
    std::reverse(results.begin(), results.end());  // a merge orders them itself
    const Outcome merged = run_units(joined({"merge"}, results));
    EXPECT_EQ(merged.status, 0) << c.name << "\n" << merged.err;
    EXPECT_EQ(without_times(merged), without_times(single)) << c.name;
  }
}

// Follows the path of a real user: plan the run, run each printed line, merge the results. The two
// leading blanks in the start and the blank at the end of the result prefix make the test depend
// on correct quoting.
TEST(UnitMerge, ThePlansLinesRunAsUnitsMakeTheRun) {
  ScratchDirectory dir;
  const std::vector<std::string> run = {"--start", "  1000000000", "--count", "5", "--max-windows", "12",
                                        "--sieve-depth", "table"};
  const Outcome plan = run_units(joined({"plan", "--unit-windows", "5", "--result-prefix", dir.path("part ")}, run));
  ASSERT_EQ(plan.status, 0) << plan.err;
  const std::vector<std::string> lines = split_lines(plan.out);
  // Twelve windows in units of five give 0:5, 5:5 and a short last unit, 10:2.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("--start '  1000000000' "), std::string::npos) << lines[0];
  EXPECT_TRUE(lines[2].ends_with(" --windows 10:2 --unit-result '" + dir.path("part 10.json") + "'")) << lines[2];
  std::vector<std::string> results;
  for (const std::string& line : lines) {
    const Outcome unit = run_cli(joined(shell_words(line), {"-q"}));
    ASSERT_EQ(unit.status, 0) << line << "\n" << unit.err;
    // The result path is the last word of a planned line, as the check on lines[2] shows.
    results.push_back(shell_words(line).back());
  }
  const Outcome merged = run_units(joined({"merge", "-o", dir.path("merged.txt")}, results));
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_TRUE(merged.out.empty());
  const Outcome single = run_cli(joined(run, {"-o", dir.path("single.txt")}));
  EXPECT_EQ(output_without_times(read_file(dir.path("merged.txt"))),
            output_without_times(read_file(dir.path("single.txt"))));
  // The closing line goes to standard error even when the output goes to a file, so it is compared
  // separately.
  EXPECT_EQ(closing_without_time(merged.err), closing_without_time(single.err));
}

TEST(UnitMerge, RefusesWhatIsNotOneRunNamingEachProblem) {
  ScratchDirectory dir;
  const std::vector<std::string> run = {"--count", "2", "--max-windows", "60", "--sieve-depth", "table"};
  const std::vector<std::string> units = unit_results(dir, run, {20, 20, 20}, 2);
  const std::string overlapping = dir.path("overlapping.json");
  // Windows 10 to 29 cut across both units[0] (0 to 19) and units[1] (20 to 39).
  ASSERT_EQ(run_unit(run, 10, 20, 2, overlapping).status, 0);
  const std::string other_run = dir.path("other-run.json");
  // Covers the same windows as units[1], so that the count wanted is the only thing to object to.
  ASSERT_EQ(run_unit({"--count", "3", "--max-windows", "60", "--sieve-depth", "table"}, 20, 20, 2, other_run).status, 0);
  const std::string endless = dir.path("endless.json");
  ASSERT_EQ(run_unit({"--count", "2", "--sieve-depth", "table"}, 0, 20, 2, endless).status, 0);
  const std::string deep_a = dir.path("deep-a.json"), deep_b = dir.path("deep-b.json");
  const std::vector<std::string> deep_run = {"--count", "2", "--max-windows", "40", "--sieve-depth", "2e8"};
  ASSERT_EQ(run_unit(deep_run, 0, 20, 2, deep_a).status, 0);
  ASSERT_EQ(run_unit(deep_run, 20, 20, 2, deep_b).status, 0);
  nlohmann::json shallower = nlohmann::json::parse(read_file(deep_b));
  // Only the recorded depth changes; the run's arguments stay equal, so the merge has to look at
  // the depth each result records.
  shallower["sieve_depth"] = 100000000;
  write_file(deep_b, shallower.dump());

  struct Case {
    const char* name;
    std::vector<std::string> results;
    std::vector<std::string> problems;
  };
  const std::string p = "norvane-units merge: ";
  // The problems are listed in window order, each overlap against the unit before it: 10 to 29
  // overlaps 0 to 19, then 20 to 39 overlaps 10 to 29. With units[1] left out, the gap is 20 to
  // 39.
  const std::vector<Case> cases = {
      {"a gap", {units[0], units[2]}, {p + "windows 20 to 39 are in no unit"}},
      {"the end missing", {units[0], units[1]}, {p + "windows 40 to 59 are in no unit"}},
      {"the start missing", {units[1], units[2]}, {p + "windows 0 to 19 are in no unit"}},
      {"an overlap", {units[0], overlapping, units[1], units[2]},
       {p + overlapping + " (windows 10 to 29) overlaps " + units[0] + " (windows 0 to 19)",
        p + units[1] + " (windows 20 to 39) overlaps " + overlapping + " (windows 10 to 29)"}},
      {"a unit twice", {units[0], units[1], units[1], units[2]},
       {p + units[1] + " (windows 20 to 39) overlaps " + units[1] + " (windows 20 to 39)"}},
      {"another run's unit", {units[0], other_run, units[2]},
       {p + other_run + " is a unit of another run than " + units[0] + ": --count '3' against '2'"}},
      {"another depth", {deep_a, deep_b},
       {p + deep_b + " sieved its hits to 100000000, " + deep_a + " to 200000000"}},
      {"a run without end", {endless},
       {p + "the units reach window 19 with 0 of the 2 quadruplets the run wants, and it has no --max-windows: it "
            "goes on beyond them (plan more units)"}},
      {"no such file", {units[0], dir.path("none.json")},
       {p + "cannot read '" + dir.path("none.json") + "': No such file or directory"}},
  };
  // Whole lists are compared, so a missing, additional or reordered problem fails the case too.
  for (const Case& c : cases) EXPECT_EQ(merge_problems(c.results), c.problems) << c.name;

  // Output that cannot be written: an error, and nothing half-written.
  const Outcome unwritable = run_units({"merge", "-o", dir.path("no-such-dir/merged.txt"), units[0], units[1], units[2]});
  EXPECT_EQ(unwritable.status, 2);
  // The message names the .tmp path, the file the merge tries to open before there is any output
  // under the final name.
  EXPECT_NE(unwritable.err.find("cannot write the output '" + dir.path("no-such-dir/merged.txt.tmp") + "'"),
            std::string::npos)
      << unwritable.err;
}
