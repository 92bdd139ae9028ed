// The console's subscriber to a search run's events: the finds as text or JSON
// lines on standard output and in the results file, the progress line on standard
// error, the run's state at every window finished in order, checkpoints on a
// timer, and the end lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/checkpoint.h"
#include "cli/console.h"
#include "cli/unit_digest.h"
#include "cli/options.h"
#include "cli/progress_text.h"
#include "cli/results_file.h"
#include "search/search_events.h"

class ConsoleFrontEnd : public SearchEvents {
 public:
  // options: the run's effective options; start_state: the state the run starts from
  // (its arguments and, for a resumed run, its progress); results: the results file,
  // if any; host: who decides on checkpoints and hears of the run's progress.
  ConsoleFrontEnd(const std::string& program, const Options& options, const Checkpoint& start_state,
                  ResultsFile* results, const ConsoleHost& host = {});

  void started() override;
  void find(const FoundQuadruplet& quadruplet, const SearchProgress& progress) override;
  void window_finished(const SearchProgress& progress) override;
  void progress(const SearchProgress& progress) override;
  void error(const std::string& message) override;
  void out_of_memory(const std::string& message) override;
  void ended(RunEnd how, const SearchProgress& progress) override;

  // The Fermat tests of the next window finished in order (RunRequest::fermat_tests),
  // for a work unit's digest.
  void fermat_tests(int64_t window, const FermatRecords& tests);

  // Writes a line to standard error, above the progress line.
  void note(const std::string& text);
  // Removes the progress line from the terminal, if one is shown.
  void erase_progress();

  // Called when the run has begun, once its stop flag is armed.
  std::function<void()> run_started;
  // The windows the run's executor finished ahead of the last window finished in
  // order (WindowExecutor::finished_ahead); unset, the start state's that the run
  // has not reached are kept.
  std::function<FinishedRanges()> finished_ahead;

  // How the run ended, and its progress then.
  RunEnd how() const { return how_; }
  const SearchProgress& final_progress() const { return final_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error_message() const { return error_; }
  // The run's state at the last window finished in order (the start state before
  // the first), and its totals now: the work of the windows finished in order.
  const Checkpoint& boundary() const { return boundary_; }
  RunTotals totals(const SearchProgress& progress) const;
  // n of the last quadruplet written, empty before the first.
  const std::string& last_find() const { return last_find_; }
  // Writes the checkpoint of the last boundary (when the run has a checkpoint file);
  // complete marks a run that reached its wanted count.
  void save_checkpoint(bool complete);
  // Writes to standard output (unless the format leaves it out) and the results file.
  void write_output(const std::string& text, bool is_find);
  // A work unit's result, once its windows are all finished in order.
  UnitResult unit_result() const;
  // The totals as the progress and closing lines show them: a work unit's windows
  // counted from its first.
  RunTotals shown_totals(const RunTotals& totals) const;

 private:
  double session_seconds() const;

  std::string program_;
  Options options_;
  ResultsFile* results_;
  ConsoleHost host_;
  Checkpoint boundary_;
  RunTotals before_;                // totals of the sessions before this one
  std::vector<std::string> finds_;  // n of every quadruplet written, the run's earlier ones first
  std::string last_find_;
  // A work unit's finds with their work, and its digest, as far as the run has got.
  std::vector<UnitFind> unit_finds_;
  UnitDigest digest_;
  std::string error_;
  RunEnd how_ = RunEnd::error;
  SearchProgress final_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point last_checkpoint_;
  std::chrono::steady_clock::time_point last_progress_;
  bool terminal_;                // standard error is a terminal
  bool show_progress_;           // the progress line is shown at all
  bool progress_shown_ = false;  // a progress line stands on the terminal
  int64_t progress_lines_ = 0;
};
