// The console as the search's front end: the output lines or JSON objects on
// standard output and in the results file, the progress line on standard error,
// the run's state at every window finished in order, and checkpoints on a timer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/checkpoint.h"
#include "cli/options.h"
#include "cli/progress_text.h"
#include "cli/results_file.h"
#include "search/search_front_end.h"

class ConsoleFrontEnd : public SearchFrontEnd {
 public:
  // options: the run's effective options; checkpoint: the state the run starts from
  // (its arguments and, for a resumed run, its progress); results: the results file,
  // if any.
  ConsoleFrontEnd(const std::string& program, const Options& options, const Checkpoint& start_state,
                  ResultsFile* results);

  std::string start_text() const override { return options_.run.start; }
  void set_start_text(const std::string& text) override { options_.run.start = text; }
  std::string max_divisor_text() const override { return options_.run.max_divisor; }
  std::string min_divisor_text() const override { return options_.run.min_divisor; }
  int32_t wanted_count() const override { return options_.run.count; }
  // "Abbruch": a run has begun (run_started is called), "Suche": it has ended.
  void set_button_caption(const std::string& caption) override;
  std::string time_caption() const override { return time_caption_; }
  void set_time_caption(const std::string& caption) override { time_caption_ = caption; }
  void append_line(const std::string& text) override;
  void process_events() override {}
  void show_error(const std::string& message) override;
  int64_t counter_frequency() const override { return 1000000000; }
  int64_t counter() const override;
  std::string decimal_separator() const override;
  void write_quadruplet(const FoundQuadruplet& quadruplet, bool separated) override;
  void show_progress(const SearchProgress& progress) override;
  void window_finished(const SearchProgress& progress) override;

  // Writes a line to standard error, above the progress line.
  void note(const std::string& text);
  // Removes the progress line from the terminal, if one is shown.
  void erase_progress();

  // Called when a run begins, once its stop flag is armed.
  std::function<void()> run_started;

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // The run's state at the last window finished in order (the start state before
  // the first), and its totals now.
  const Checkpoint& boundary() const { return boundary_; }
  RunTotals totals(const SearchProgress& progress) const;
  double session_seconds() const;
  // n of the last quadruplet written, empty before the first.
  const std::string& last_find() const { return last_find_; }
  // Writes the checkpoint of the last boundary (when the run has a checkpoint file);
  // complete marks a run that reached its wanted count.
  void save_checkpoint(bool complete);
  // Writes to standard output (unless the format leaves it out) and the results file.
  void write_output(const std::string& text, bool is_find);

 private:
  std::string program_;
  Options options_;
  ResultsFile* results_;
  Checkpoint boundary_;
  RunTotals before_;  // totals of the sessions before this one
  std::vector<std::string> finds_;  // n of every quadruplet written, the run's earlier ones first
  std::string last_find_;
  std::string time_caption_;
  std::string error_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point last_checkpoint_;
  std::chrono::steady_clock::time_point last_progress_;
  bool terminal_;          // standard error is a terminal
  bool show_progress_;     // the progress line is shown at all
  bool progress_shown_ = false;  // a progress line stands on the terminal
  int64_t progress_lines_ = 0;
};
