// One console run from its parsed options to its exit status.
#include "cli/console_run.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/checkpoint.h"
#include "cli/console_front_end.h"
#include "cli/results_file.h"
#include "cli/stop_signals.h"
#include "mp/mp_base.h"
#include "mp/mp_number.h"
#include "search/quadruplet_search.h"
#include "search/run_origin.h"
#include "search/search_limits.h"
#include "texts/integer_field.h"
#include "texts/start_text.h"

namespace {

// Prints "<program>: <message>" and the help hint; the exit status of a bad input.
int refuse(const std::string& program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), message.c_str(), help_hint(program).c_str());
  return EXIT_ERROR;
}

const char* format_name(OutputFormat format) { return format == OutputFormat::jsonl ? "jsonl" : "text"; }

// A run's arguments as texts, by option name.
std::vector<std::pair<std::string, std::string>> argument_texts(const RunArguments& a) {
  return {{"start", a.start},
          {"max-divisor", a.max_divisor},
          {"min-divisor", a.min_divisor},
          {"count", std::to_string(a.count)},
          {"max-windows", std::to_string(a.max_windows)},
          {"format", format_name(a.format)},
          {"output", a.output}};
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
    const auto recorded = argument_texts(state.arguments);
    const auto wanted = argument_texts(options.run);
    for (size_t i = 0; i < recorded.size(); ++i) {
      const std::string& name = recorded[i].first;
      if (!options.given.contains(name)) continue;
      std::string value = wanted[i].second;
      if (name == "output" && !value.empty()) value = std::filesystem::absolute(value).string();
      if (value != recorded[i].second)
        return refuse(program, "--" + name + " '" + wanted[i].second + "' conflicts with the checkpoint '" +
                                   options.resume + "', whose run has '" + recorded[i].second + "'");
    }
    options.run = state.arguments;
    if (options.checkpoint.empty()) options.checkpoint = options.resume;
    if (state.complete) {
      note("the search of '" + options.resume + "' is complete: " + std::to_string(state.finds.size()) + " found");
      return EXIT_FOUND;
    }
  } else {
    if (!options.run.output.empty()) options.run.output = std::filesystem::absolute(options.run.output).string();
    state.arguments = options.run;
  }

  // The inputs, checked in the order the run reads them, with the option named.
  std::string start = options.run.start;
  if (replaces_start(start)) {
    note("--start '" + start + "' is shorter than " + std::to_string(SHORTEST_START) +
         " characters: the search starts from " + REPLACEMENT_START);
    start = REPLACEMENT_START;
  }
  int32_t max_divisor = 0;
  int32_t min_divisor = 0;
  try {
    max_divisor = read_largest_divisor(options.run.max_divisor);
  } catch (const InvalidIntegerText& e) {
    return refuse(program, std::string("--max-divisor: ") + e.what());
  }
  try {
    min_divisor = read_smallest_divisor(options.run.min_divisor);
  } catch (const InvalidIntegerText& e) {
    return refuse(program, std::string("--min-divisor: ") + e.what());
  }
  mp_number origin;
  try {
    read_run_origin(start, origin);
  } catch (const MPXError& e) {
    return refuse(program, std::string("--start: ") + e.what());
  }
  if (max_divisor > LARGEST_SMALL_DIVISOR)
    note("--max-divisor " + std::to_string(max_divisor) + " is above " + std::to_string(LARGEST_SMALL_DIVISOR) +
         ": the small divisor is searched up to " + std::to_string(LARGEST_SMALL_DIVISOR));
  const DivisorRange divisors{min_divisor, max_divisor};
  if (primes_searched(divisors).empty())
    return refuse(program, "--min-divisor " + std::to_string(min_divisor) + " and --max-divisor " +
                               std::to_string(max_divisor) + " leave no prime from " +
                               std::to_string(divisors.lowest()) + " to " + std::to_string(divisors.highest()) +
                               " for the small divisor: the search could never find anything");
  if (origin.v.sign != 0) note("--start is negative: no quadruplet lies below zero");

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

  RunRequest request;
  request.start = start;
  request.divisors = divisors;
  request.wanted = options.run.count;
  request.first_window = state.totals.windows;
  request.found_before = state.totals.found;
  request.end_window = options.run.max_windows;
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
                                        {"hits", totals.counts.hits},
                                        {"fermat_tests", totals.counts.fermat_tests},
                                        {"seconds", totals.seconds}};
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
      // Where the search got to, and the start that goes on from there.
      mp_number last;
      if (progress.found >= options.run.count && !front_end.last_find().empty()) {
        mp_read_decimal(last, front_end.last_find());
        mp_add_d(last, 8, last);
      } else {
        window_origin(origin, front_end.boundary().totals.windows, last);
        mp_sub_d(last, 1, last);
      }
      std::string last_text;
      mp_decimal(last, last_text);
      mp_add_d(last, 1, last);
      line += "; searched up to " + last_text + "; continue with --start " + start_text_for(last);
      if (!options.checkpoint.empty() && progress.found < options.run.count)
        line += " (or --resume " + options.checkpoint + ")";
    }
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  return ending.status;
}
