// The console's subscriber to a search run's events.
#include "cli/console_front_end.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>

#include "cli/console_seams.h"
#include "cli/find_check.h"
#include "cli/run_output.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often the progress line is redrawn on a terminal, and written to a log.
constexpr auto TERMINAL_PROGRESS_EVERY = std::chrono::milliseconds(250);
constexpr auto LOG_PROGRESS_EVERY = std::chrono::seconds(60);

// Flushes after each text, because stdout is block buffered when it goes to a pipe or a file, and
// a find would otherwise wait in the buffer unseen by the reader.
void write_stdout(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

// boundary_ begins as the start state, so a checkpoint can be saved before the first window is
// finished. before_ stays fixed for the whole session and this session's work is added on top of
// it. The checkpoint interval counts from started_, which must stay declared before the two times
// initialised from it.
ConsoleFrontEnd::ConsoleFrontEnd(const std::string& program, const Options& options, const Checkpoint& start_state,
                                 ResultsFile* results, const ConsoleHost& host)
    : program_(program),
      options_(options),
      results_(results),
      host_(host),
      boundary_(start_state),
      before_(start_state.totals),
      finds_(start_state.finds),
      unit_finds_(start_state.unit_finds),
      started_(Clock::now()),
      last_checkpoint_(started_),
      last_progress_(started_),
      terminal_(isatty(STDERR_FILENO) == 1) {
  if (!finds_.empty()) last_find_ = finds_.back();
  // Continues the digest from the stored one, so that the windows of this session extend those of
  // the earlier sessions.
  digest_.read_hex(start_state.unit_digest);
  // An explicit request for progress wins over quiet and also works in a log; without one, the
  // line appears only on a terminal and not under quiet.
  show_progress_ = options.progress || (!options.quiet && terminal_);
}

void ConsoleFrontEnd::started() {
  if (run_started) run_started();
}

double ConsoleFrontEnd::session_seconds() const {
  return std::chrono::duration<double>(Clock::now() - started_).count();
}

RunTotals ConsoleFrontEnd::totals(const SearchProgress& progress) const {
  return run_totals(before_, progress, session_seconds());
}

// Quiet keeps everything but finds off stdout, while the results file gets every text. The
// progress line goes first, or the text would be printed over it.
void ConsoleFrontEnd::write_output(const std::string& text, bool is_find) {
  erase_progress();
  if (is_find || !options_.quiet) write_stdout(text);
  if (results_) results_->append(text);
}

// The find is recorded in finds_ only after its output is written, so an exception from the
// results file leaves it unrecorded. It enters boundary_ only when window_finished next runs;
// until then an ordinary checkpoint doesn't include it.
void ConsoleFrontEnd::find(const FoundQuadruplet& quadruplet, const SearchProgress& progress) {
  const std::array<bool, 4> bpsw = bpsw_passes(quadruplet);
  for (const std::string& text : bpsw_notes(program_, quadruplet, bpsw)) note(text);
  const double seconds = before_.seconds + session_seconds();
  write_output(find_output(quadruplet, options_.run, bpsw, seconds), true);
  if (options_.run.is_unit()) {
    SearchCounts work = before_.counts;
    work += progress.finished;  // the windows finished before it, and its own window up to it
    unit_finds_.push_back({quadruplet, work, seconds});
  }
  finds_.push_back(quadruplet.members[0].member);
  last_find_ = finds_.back();
  after_find_written(static_cast<int32_t>(finds_.size()));
}

// failed() tests whether the stored message is empty, so a message must have text to count as a
// failure. A later error replaces an earlier one.
void ConsoleFrontEnd::error(const std::string& message) {
  error_ = message;
  note(program_ + ": " + message);
}

// Said in the user's terms: which of the library's routines found no memory is no
// help to them.
void ConsoleFrontEnd::out_of_memory(const std::string&) {
  error("out of memory: the search could not allocate what it needs (fewer --threads or a smaller --sieve-memory "
        "need less)");
}

// Only text output gets end lines here; for JSON lines the caller writes the closing line after
// the last checkpoint.
void ConsoleFrontEnd::ended(RunEnd how, const SearchProgress& progress) {
  how_ = how;
  final_ = progress;
  if (how == RunEnd::error || options_.run.format != OutputFormat::text) return;
  // The end lines of every run that was not ended by an error. A results file that
  // cannot take them turns the run's end into that error: the caller still writes
  // the closing line and the last checkpoint.
  try {
    write_output(end_lines(before_.seconds + session_seconds()), false);
  } catch (const std::exception& e) {
    how_ = RunEnd::error;
    error(e.what());
  }
}

void ConsoleFrontEnd::note(const std::string& text) {
  erase_progress();
  std::fprintf(stderr, "%s\n", text.c_str());
}

void ConsoleFrontEnd::erase_progress() {
  if (!progress_shown_) return;
  // Returns to the first column and clears to the end of the line, leaving the cursor where the
  // next text starts.
  std::fputs("\r\033[K", stderr);
  progress_shown_ = false;
}

void ConsoleFrontEnd::progress(const SearchProgress& progress) {
  if (!show_progress_) return;
  const Clock::time_point now = Clock::now();
  // In a log, the first line comes at once and then one a minute.
  if ((terminal_ || progress_lines_ > 0) &&
      now - last_progress_ < (terminal_ ? TERMINAL_PROGRESS_EVERY : LOG_PROGRESS_EVERY))
    return;
  ++progress_lines_;
  last_progress_ = now;
  // The pace covers this session alone: with 400 windows done before and progress.windows at 500,
  // it is 100 windows over this session's seconds.
  const SessionPace pace{session_seconds(), progress.windows - before_.windows};
  const RunArguments& run = options_.run;
  // A unit ends at its last window, whatever it finds.
  const std::string text =
      run.is_unit()
          ? progress_text(shown_totals(run_totals(before_, progress, pace.seconds, true)), INT32_MAX, run.unit_windows, pace)
          : progress_text(run_totals(before_, progress, pace.seconds, true), run.count, run.max_windows, pace);
  if (terminal_) {
    std::fprintf(stderr, "\r%s\033[K", text.c_str());
    progress_shown_ = true;
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

void ConsoleFrontEnd::fermat_tests(int64_t window, const FermatRecords& tests) { digest_.add_window(window, tests); }

// Refreshes the whole of boundary_ at one moment, so that its totals, finds, results size and hash
// agree with each other. This must come before the checkpoint is saved, since save_checkpoint
// writes from boundary_.
void ConsoleFrontEnd::window_finished(const SearchProgress& progress) {
  boundary_.totals = totals(progress);
  boundary_.finds = finds_;
  if (results_) {
    boundary_.results_size = results_->size();
    boundary_.results_hash = results_->hash();
  }
  const RunArguments& run = options_.run;
  if (run.is_unit()) {
    boundary_.unit_finds = unit_finds_;
    boundary_.unit_digest = digest_.hex_text();
    boundary_.unit_depth = std::max(boundary_.unit_depth, progress.sieve_depth);
  }
  const bool due = host_.checkpoint_due
                       ? host_.checkpoint_due()
                       : Clock::now() - last_checkpoint_ >= std::chrono::duration<double>(options_.checkpoint_interval);
  if (!options_.checkpoint.empty() && due) save_checkpoint(false);
  // Without a window limit there is no share to report, and the division would be by zero. A unit
  // of 200 windows from 1000 whose totals stand at 1050 reports 50 / 200 = 0.25.
  if (host_.fraction_done && (run.is_unit() || run.max_windows > 0)) {
    const RunTotals shown = shown_totals(boundary_.totals);
    host_.fraction_done(static_cast<double>(shown.windows) /
                        static_cast<double>(run.is_unit() ? run.unit_windows : run.max_windows));
  }
}

// Takes everything from boundary_, so the finds, work and digest all describe the same finished
// windows.
UnitResult ConsoleFrontEnd::unit_result() const {
  UnitResult result;
  result.arguments = options_.run;
  result.sieve_depth = boundary_.unit_depth;
  result.finds = boundary_.unit_finds;
  result.work = boundary_.totals.counts;
  result.seconds = boundary_.totals.seconds;
  result.digest = boundary_.unit_digest;
  return result;
}

RunTotals ConsoleFrontEnd::shown_totals(const RunTotals& totals) const {
  RunTotals shown = totals;
  if (options_.run.is_unit()) shown.windows -= options_.run.unit_first;
  return shown;
}

void ConsoleFrontEnd::save_checkpoint(bool complete) {
  if (options_.checkpoint.empty()) return;
  Checkpoint state = boundary_;
  state.complete = complete;
  if (complete) {
    // The run may stop at the find that reaches the wanted count, inside an unfinished window, so
    // the boundary's list can lack it.
    state.finds = finds_;
    state.finished_ahead.clear();
  } else if (finished_ahead) {
    state.finished_ahead = finished_ahead();
  } else {
    // Ranges that begin below the boundary have been reached in order: with totals.windows at 12,
    // one from 10 is dropped and one from 15 stays.
    std::erase_if(state.finished_ahead,
                  [&](const FinishedRange& range) { return range.from < state.totals.windows; });
  }
  write_checkpoint(options_.checkpoint, state);
  // Reached only if the write did not throw, so a failed write neither restarts the interval nor
  // tells the host.
  last_checkpoint_ = Clock::now();
  if (host_.checkpoint_written) host_.checkpoint_written();
}
