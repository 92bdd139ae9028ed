// One console run from its parsed options to its exit status.
#include "cli/console_run.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/checkpoint.h"
#include "cli/console_front_end.h"
#include "cli/results_file.h"
#include "cli/run_inputs.h"
#include "cli/start_number.h"
#include "cli/stop_signals.h"
#include "mp/mp_base.h"
#include "mp/mp_number.h"
#include "search/quadruplet_search.h"
#include "search/run_origin.h"
#include "search/search_limits.h"
#include "texts/start_text.h"

namespace {

// Prints "<program>: <message>" and the help hint; the exit status of a bad input.
int refuse(const std::string& program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), message.c_str(), help_hint(program).c_str());
  return EXIT_ERROR;
}

// A start text for `number` that the run does not replace: padded with zeros after
// the sign to ten characters.
std::string start_text_for(const mp_int& number) {
  std::string text;
  mp_decimal(number, text);
  const size_t sign = text[0] == '-' ? 1 : 0;
  if (text.size() < SHORTEST_START) text.insert(sign, SHORTEST_START - text.size(), '0');
  return text;
}

// The longest argument Linux passes to a program (MAX_ARG_STRLEN); a longer start
// is given in a file.
constexpr size_t LONGEST_ARGUMENT = 131072 - 1;

// "; searched up to <last>; continue with --start <next>": where the search got to
// in order and the start that goes on from there. That is after the last quadruplet
// written when it lies in or beyond the first window not finished in order (the
// run left that window at it, and a run from the window would write it again; the
// start n + 9 makes n + 10 the next candidate), else at that window.
std::string where_it_got_to(const mp_int& origin, int64_t first_unfinished, const std::string& last_find) {
  mp_number last;  // the last number searched in order
  window_origin(origin, first_unfinished, last);
  mp_sub_d(last, 1, last);
  if (!last_find.empty()) {
    mp_number find_end;  // the last member of the last find
    mp_read_decimal(find_end, last_find);
    mp_add_d(find_end, 8, find_end);
    if (mp_cmp(find_end, last) > 0) mp_copy(find_end, last);
  }
  std::string last_text;
  mp_decimal(last, last_text);
  mp_add_d(last, 1, last);
  const std::string next = start_text_for(last);
  return "; searched up to " + last_text + "; continue with " +
         (next.size() > LONGEST_ARGUMENT ? "a --start-file holding " : "--start ") + next;
}

// How a run ended.
struct Ending {
  int status;
  const char* json;  // the "end" of the closing JSON object
  std::string text;  // for the closing line
};

Ending ending_of(RunEnd how, const SearchProgress& progress, int32_t wanted, int signal) {
  switch (how) {
    case RunEnd::error:
      return {EXIT_ERROR, "error", "stopped by an error"};
    case RunEnd::found:
      return {EXIT_FOUND, "found", "found " + std::to_string(progress.found) + " of " + std::to_string(wanted)};
    case RunEnd::window_limit:
      return {EXIT_WINDOW_LIMIT, "window limit", "stopped by --max-windows"};
    case RunEnd::stopped:
      break;
  }
  switch (signal) {
    case SIGTERM:
      return {128 + signal, "terminated", "terminated (SIGTERM)"};
    case SIGHUP:
      return {128 + signal, "hangup", "hung up (SIGHUP)"};
    default:
      return {128 + SIGINT, "interrupted", "interrupted (SIGINT)"};
  }
}

}  // namespace

int run_console_search(const std::string& program, Options options, WindowExecutor* executor) {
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
  }

  RunInputs inputs;
  try {
    inputs = read_run_inputs(options, executor == nullptr, note);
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

  ConsoleFrontEnd front_end(program, options, state, results.get());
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
  request.threads = options.threads;
  request.executor = executor;
  search.run(request, front_end);
  set_stop_target(nullptr);
  front_end.erase_progress();

  const SearchProgress& progress = front_end.final_progress();
  Ending ending = ending_of(front_end.how(), progress, options.run.count, stop_signal());
  const RunTotals totals = front_end.totals(progress);
  try {
    front_end.save_checkpoint(progress.found >= options.run.count);
    if (options.run.format == OutputFormat::jsonl) {
      nlohmann::ordered_json closing = {{"end", ending.json},
                                        {"found", totals.found},
                                        {"windows", totals.windows},
                                        {"numbers", totals.windows * SIEVE_WINDOW_SIZE},
                                        {"hits", totals.counts.hits}};
      if (totals.sieve_depth > 0) {
        closing["hits_left"] = totals.counts.hits_left;
        closing["sieve_depth"] = totals.sieve_depth;
      }
      closing["fermat_tests"] = totals.counts.fermat_tests;
      closing["seconds"] = totals.seconds;
      if (front_end.failed()) closing["error"] = front_end.error_message();
      front_end.write_output(closing.dump() + "\n", false);
    }
  } catch (const std::exception& e) {
    front_end.error(e.what());
    ending.status = EXIT_ERROR;
  }

  if (!options.quiet) {
    std::string line = program + ": " + ending.text + ": " + totals_text(totals);
    if (ending.status != EXIT_ERROR || progress.table_built) {
      line += where_it_got_to(inputs.origin, front_end.boundary().totals.windows, front_end.last_find());
      if (!options.checkpoint.empty() && progress.found < options.run.count)
        line += " (or --resume " + options.checkpoint + ")";
    }
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  return ending.status;
}
