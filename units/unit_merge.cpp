// Merging the units of a run into the run they make up.
#include "units/unit_merge.h"

#include <algorithm>

namespace {

bool is_units_own(const RunArgument& row) {
  const std::string name = row.name;
  return name == "windows" || name == "unit-result" || name == "output";
}

// The first argument in which the runs of two units differ ("--count 2 against 1");
// empty when they are one run.
std::string argument_difference(const RunArguments& a, const RunArguments& b) {
  for (const RunArgument& row : run_argument_table()) {
    if (is_units_own(row) || row.get(a) == row.get(b)) continue;
    return option_name(row) + " '" + row.get(a) + "' against '" + row.get(b) + "'";
  }
  return {};
}

std::string windows_text(int64_t first, int64_t end) {
  return "windows " + std::to_string(first) + " to " + std::to_string(end - 1);
}

std::string unit_text(const NamedUnitResult& unit) {
  const RunArguments& a = unit.result.arguments;
  return unit.file + " (" + windows_text(a.unit_first, a.unit_end()) + ")";
}

[[noreturn]] void refuse(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& problem : problems) text += (text.empty() ? "" : "\n") + problem;
  throw MergeError(text);
}

}  // namespace

MergedRun merge_units(std::vector<NamedUnitResult> units) {
  if (units.empty()) throw MergeError("no unit results to merge");
  std::stable_sort(units.begin(), units.end(), [](const NamedUnitResult& a, const NamedUnitResult& b) {
    return a.result.arguments.unit_first < b.result.arguments.unit_first;
  });

  // One run, one depth, each window in one unit at most.
  std::vector<std::string> problems;
  const NamedUnitResult& first = units.front();
  const NamedUnitResult* reaching = &first;  // of the units so far, the one that reaches furthest
  std::vector<std::pair<int64_t, int64_t>> gaps;
  int64_t covered = 0;  // the windows below are in a unit
  for (const NamedUnitResult& unit : units) {
    const RunArguments& a = unit.result.arguments;
    if (&unit != &first) {
      const std::string difference = argument_difference(a, first.result.arguments);
      if (!difference.empty()) {
        problems.push_back(unit.file + " is a unit of another run than " + first.file + ": " + difference);
      } else if (unit.result.sieve_depth != first.result.sieve_depth) {
        problems.push_back(unit.file + " sieved its hits to " + std::to_string(unit.result.sieve_depth) + ", " +
                           first.file + " to " + std::to_string(first.result.sieve_depth));
      }
      if (a.unit_first < covered)
        problems.push_back(unit_text(unit) + " overlaps " + unit_text(*reaching));
    }
    if (a.unit_first > covered) gaps.emplace_back(covered, a.unit_first);
    if (a.unit_end() > covered) {
      covered = a.unit_end();
      reaching = &unit;
    }
  }
  if (!problems.empty()) refuse(problems);

  // The run in order: its finds up to the count, then its end there or at its
  // window limit.
  MergedRun merged;
  merged.arguments = first.result.arguments;
  merged.arguments.unit_first = merged.arguments.unit_windows = 0;
  merged.arguments.unit_result.clear();
  merged.arguments.output.clear();
  const RunArguments& run = merged.arguments;
  RunTotals& totals = merged.totals;
  totals.sieve_depth = first.result.sieve_depth;
  int64_t end = -1;  // the first window the run does not reach, once known
  for (const NamedUnitResult& unit : units) {
    for (const UnitFind& find : unit.result.finds) {
      UnitFind in_run = find;
      in_run.work = totals.counts;
      in_run.work += find.work;
      in_run.seconds = totals.seconds + find.seconds;
      merged.finds.push_back(in_run);
      if (static_cast<int32_t>(merged.finds.size()) == run.count) {
        merged.how = RunEnd::found;
        totals.windows = find.quadruplet.window;  // not finished: the run ended in it
        end = find.quadruplet.window + 1;
        break;
      }
    }
    if (end >= 0) break;
    totals.counts += unit.result.work;
    totals.seconds += unit.result.seconds;
  }
  if (end >= 0) {
    totals.counts = merged.finds.back().work;
    totals.seconds = merged.finds.back().seconds;
  } else if (run.max_windows > 0) {
    merged.how = RunEnd::window_limit;
    totals.windows = end = run.max_windows;
  } else {
    problems.push_back("the units reach window " + std::to_string(covered - 1) + " with " +
                       std::to_string(merged.finds.size()) + " of the " + std::to_string(run.count) +
                       " quadruplets the run wants, and it has no --max-windows: it goes on beyond them "
                       "(plan more units)");
  }
  for (const auto& [from, to] : gaps)
    if (end < 0 || from < end) problems.push_back(windows_text(from, end < 0 ? to : std::min(to, end)) + " are in no unit");
  if (end > covered) problems.push_back(windows_text(covered, end) + " are in no unit");
  if (!problems.empty()) refuse(problems);
  totals.found = static_cast<int32_t>(merged.finds.size());
  return merged;
}
