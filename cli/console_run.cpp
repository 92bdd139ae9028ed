// One console run from its parsed options to its exit status.
#include "cli/console_run.h"

#include <cstdio>
#include <memory>

#include "cli/checkpoint.h"
#include "cli/console_front_end.h"
#include "cli/results_file.h"
#include "cli/run_inputs.h"
#include "cli/run_output.h"
#include "cli/start_number.h"
#include "cli/stop_signals.h"
#include "cli/unit_result.h"
#include "cli/worker_setup.h"
#include "search/quadruplet_search.h"
#include "search/window_executor.h"

namespace {

// Prints "<program>: <message>" and the help hint; the exit status of a bad input.
int refuse(const std::string& program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), message.c_str(), help_hint(program).c_str());
  return EXIT_ERROR;
}

// Where a work unit got to, for its closing line: its windows, and its result or
// how far it searched them in order.
std::string unit_where(const RunArguments& run, int64_t first_unfinished, bool searched, const std::string& checkpoint) {
  std::string text = "; windows " + std::to_string(run.unit_first) + " to " + std::to_string(run.unit_end() - 1);
  if (searched) return text + (run.unit_result.empty() ? "" : ", the unit's result in '" + run.unit_result + "'");
  text += first_unfinished == run.unit_first ? ", none searched in order"
                                             : ", searched in order to " + std::to_string(first_unfinished - 1);
  return text + (checkpoint.empty() ? "" : " (continue with --resume " + checkpoint + ")");
}

}  // namespace

int run_console_search(const std::string& program, Options options, const ExecutorFactory& executors,
                       const ConsoleHost& host) {
  auto note = [&](const std::string& text) {
    if (!options.quiet) std::fprintf(stderr, "%s: note: %s\n", program.c_str(), text.c_str());
  };

  // The run continues a checkpoint's, with its arguments; one given again must agree.
  Checkpoint state;
  const bool resumed = !options.resume.empty();
  std::vector<std::unique_ptr<CheckpointLock>> locks;
  try {
    if (resumed) locks.push_back(std::make_unique<CheckpointLock>(options.resume));
    if (!options.checkpoint.empty() && options.checkpoint != options.resume)
      locks.push_back(std::make_unique<CheckpointLock>(options.checkpoint));
    if (resumed) state = read_checkpoint(options.resume);
  } catch (const CheckpointError& e) {
    return refuse(program, e.what());
  }
  if (resumed) {
    // What was given again must agree with the checkpoint's run, but for what a
    // resumed run may change (a new --max-windows extends a capped run).
    RunArguments run = state.arguments;
    std::vector<std::string> changes;
    for (const RunArgument& row : run_argument_table()) {
      if (!options.given.contains(row.name) || row.get(options.run) == row.get(state.arguments)) continue;
      if (!row.changes_on_resume)
        return refuse(program, option_name(row) + " '" + shown_text(row.get(options.run)) +
                                   "' conflicts with the checkpoint '" + options.resume + "', whose run has '" +
                                   shown_text(row.get(state.arguments)) + "'");
      row.set(run, row.get(options.run));
      changes.push_back(option_name(row) + ": the resumed run has " + shown_value(row, run) +
                        ", the checkpoint's run had " + shown_value(row, state.arguments));
    }
    if (run.max_windows > 0 && run.max_windows < state.totals.windows)
      return refuse(program, "--max-windows " + std::to_string(run.max_windows) + " lies below the " +
                                 std::to_string(state.totals.windows) + " windows that the checkpoint '" +
                                 options.resume + "' has searched");
    for (const std::string& change : changes) note(change);
    options.run = state.arguments = run;
    if (options.checkpoint.empty()) options.checkpoint = options.resume;
    if (state.complete) {
      note("the search of '" + options.resume + "' is complete: " + std::to_string(state.finds.size()) + " found");
      return EXIT_FOUND;
    }
  } else {
    state.arguments = options.run;
    state.totals.windows = options.run.unit_first;  // a unit starts at its first window
  }
  if (executors && options.run.is_unit())
    return refuse(program, "--windows: norvane-mpi does not search work units (its workers keep no record of the "
                           "Fermat tests for the unit's digest): search them with norvane-cli");

  RunInputs inputs;
  try {
    inputs = read_run_inputs(options, !executors, note);
  } catch (const InputError& e) {
    return refuse(program, e.what());
  }

  std::unique_ptr<ResultsFile> results;
  if (!options.run.output.empty()) {
    try {
      if (resumed) {
        results = std::make_unique<ResultsFile>(options.run.output, state.results_size, state.results_hash);
      } else {
        results = std::make_unique<ResultsFile>(options.run.output);
        state.results_size = results->size();
        state.results_hash = results->hash();
      }
    } catch (const std::exception& e) {
      return refuse(program, e.what());
    }
  }

  ConsoleFrontEnd front_end(program, options, state, results.get(), host);
  QuadrupletSearch search;
  front_end.run_started = [&search] { set_stop_target(&search); };
  try {
    front_end.save_checkpoint(false);  // here, not an hour in, is where a bad path should show
  } catch (const CheckpointError& e) {
    return refuse(program, e.what());
  }

  RunRequest request = run_request_for(options.run, inputs);
  request.first_window = state.totals.windows;
  request.found_before = state.totals.found;
  request.finished_ahead = state.finished_ahead;
  request.threads = options.threads;
  // The workers of an executor get the run's arguments as they finally are (a
  // resumed run's are its checkpoint's).
  if (executors) {
    WindowExecutor& executor = executors(worker_setup(options));
    request.executor = &executor;
    front_end.finished_ahead = [&executor] { return executor.finished_ahead(); };
  }
  if (options.run.is_unit())
    request.fermat_tests = [&front_end](int64_t window, const FermatRecords& tests) {
      front_end.fermat_tests(window, tests);
    };
  search.run(request, front_end);
  set_stop_target(nullptr);
  front_end.erase_progress();

  const SearchProgress& progress = front_end.final_progress();
  const RunArguments& run = options.run;
  Ending ending = ending_of(front_end.how(), progress.found, run, stop_signal());
  const RunTotals totals = front_end.shown_totals(front_end.totals(progress));
  // A unit is done once its windows are all searched, whatever it found: its
  // result comes before the last checkpoint, which says that nothing is left to do.
  const bool unit_searched = run.is_unit() && front_end.how() == RunEnd::window_limit;
  try {
    if (unit_searched && !run.unit_result.empty()) write_unit_result(run.unit_result, front_end.unit_result());
    front_end.save_checkpoint(run.is_unit() ? unit_searched : progress.found >= run.count);
    if (run.format == OutputFormat::jsonl)
      front_end.write_output(closing_json_line(ending, totals, front_end.failed() ? front_end.error_message() : ""),
                             false);
  } catch (const std::exception& e) {
    front_end.error(e.what());
    ending.status = EXIT_ERROR;
  }

  if (!options.quiet) {
    std::string line = closing_line(program, ending, totals);
    if (run.is_unit()) {
      line += unit_where(run, front_end.boundary().totals.windows, unit_searched && ending.status != EXIT_ERROR,
                         options.checkpoint);
    } else if (ending.status != EXIT_ERROR || progress.table_built) {
      line += where_it_got_to(inputs.origin, front_end.boundary().totals.windows, front_end.last_find());
      if (!options.checkpoint.empty() && progress.found < options.run.count)
        line += " (or --resume " + options.checkpoint + ")";
    }
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  return ending.status;
}
