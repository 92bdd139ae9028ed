// One line of arguments per work unit of a run.
#include "units/unit_plan.h"

#include <filesystem>

#include "cli/run_output.h"
#include "units/shell_words.h"

// Refuses a run that cannot be split, settles the range of windows from first up to but not
// including end, builds the arguments all units share, and then writes one line per unit. Every
// check comes before the first line is made, so a PlanError never leaves part of a plan.
std::vector<std::string> plan_lines(const PlanRequest& request) {
  const RunArguments& run = request.run;
  if (run.sieve.mode == SieveDepth::Mode::automatic)
    throw PlanError("--sieve-depth: a work unit needs a fixed depth, P or table, so that every host tests the same "
                    "hits (auto sieves as deep as pays on the host that runs it)");
  if (!run.output.empty())
    throw PlanError("--output: units write their finds to their results; norvane-units merge writes the run's output");
  if (!run.unit_result.empty()) throw PlanError("--unit-result: the plan names each unit's result itself");
  if (request.unit_windows < 1) throw PlanError("--unit-windows: a unit holds one window at least");
  if (request.start_file && *request.start_file == "-")
    throw PlanError("--start-file -: every unit reads the start itself: keep it in a file");
  if (!request.start_file && run.start.size() > LONGEST_ARGUMENT)
    throw PlanError("--start: a start of " + std::to_string(run.start.size()) +
                    " characters is too long for a unit's command line: keep it in a --start-file");
  // Without --windows the plan runs from window 0 to the limit, where 0 means that no limit was
  // given. A run with --windows is planned over just that range.
  int64_t first = 0;
  int64_t end = run.max_windows;
  if (run.is_unit()) {
    first = run.unit_first;
    end = run.unit_end();
    if (run.max_windows > 0 && end > run.max_windows)
      throw PlanError("--windows " + std::to_string(first) + ":" + std::to_string(run.unit_windows) +
                      " reaches beyond --max-windows " + std::to_string(run.max_windows));
  } else if (end == 0) {
    throw PlanError("the run has no end: give --max-windows, or the windows to plan with --windows FIRST:COUNT");
  }

  // The run's arguments, each row but the unit's own and the results file.
  std::string arguments;
  // Each remaining row is written with its value, whether or not the user gave it, so the line
  // does not depend on defaults.
  for (const RunArgument& row : run_argument_table()) {
    const std::string name = row.name;
    if (name == "output" || name == "windows" || name == "unit-result") continue;
    if (name == "start" && request.start_file) {
      // Made absolute against the directory of the plan, because a unit may be started in another
      // one.
      arguments += "--start-file " + shell_quoted(std::filesystem::absolute(*request.start_file).string()) + " ";
      continue;
    }
    arguments += option_name(row) + " " + shell_quoted(row.get(run)) + " ";
  }
  std::vector<std::string> lines;
  for (int64_t unit = first; unit < end; unit += request.unit_windows) {
    // The last unit takes what is left: windows 0 to 249 in units of 100 give 0:100, 100:100 and
    // 200:50.
    const int64_t count = std::min(request.unit_windows, end - unit);
    lines.push_back(arguments + "--windows " + std::to_string(unit) + ":" + std::to_string(count) + " --unit-result " +
                    shell_quoted(request.result_prefix + std::to_string(unit) + ".json"));
  }
  return lines;
}
