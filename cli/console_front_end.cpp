// The console's subscriber to a search run's events.
#include "cli/console_front_end.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>

#include "cli/console_seams.h"
#include "cli/find_check.h"
#include "texts/output_lines.h"
#include "texts/time_text.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* MEMBER_NAMES[4] = {"n", "n+2", "n+6", "n+8"};

// How often the progress line is redrawn on a terminal, and written to a log.
constexpr auto TERMINAL_PROGRESS_EVERY = std::chrono::milliseconds(250);
constexpr auto LOG_PROGRESS_EVERY = std::chrono::seconds(60);

// The window's line breaks (CR LF) as the console's (LF).
std::string console_lines(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

void write_stdout(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string decimal_separator() {
  const char* point = std::localeconv()->decimal_point;
  return point && *point ? point : ".";
}

}  // namespace

ConsoleFrontEnd::ConsoleFrontEnd(const std::string& program, const Options& options, const Checkpoint& start_state,
                                 ResultsFile* results)
    : program_(program),
      options_(options),
      results_(results),
      boundary_(start_state),
      before_(start_state.totals),
      finds_(start_state.finds),
      started_(Clock::now()),
      last_checkpoint_(started_),
      last_progress_(started_),
      terminal_(isatty(STDERR_FILENO) == 1) {
  if (!finds_.empty()) last_find_ = finds_.back();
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

void ConsoleFrontEnd::write_output(const std::string& text, bool is_find) {
  erase_progress();
  if (is_find || !options_.quiet) write_stdout(text);
  if (results_) results_->append(text);
}

void ConsoleFrontEnd::find(const FoundQuadruplet& quadruplet, const SearchProgress&) {
  const std::array<bool, 4> bpsw = bpsw_passes(quadruplet);
  for (size_t i = 0; i < bpsw.size(); ++i) {
    if (!bpsw[i])
      note(program_ + ": note: the cofactor of " + MEMBER_NAMES[i] + " = " + std::to_string(quadruplet.members[i].f) +
           "*" + quadruplet.members[i].cofactor + " (n = " + quadruplet.members[0].member +
           ") fails the Baillie-PSW test: it is a base-2 pseudoprime, not a prime");
  }
  std::string text;
  if (options_.run.format == OutputFormat::text) {
    for (const FoundMember& member : quadruplet.members) text += console_lines(entry_text(member)) + "\n";
    if (options_.run.count > 1) text += "\n";
  } else {
    nlohmann::ordered_json members = nlohmann::ordered_json::array();
    for (const FoundMember& member : quadruplet.members) members.push_back({{"f", member.f}, {"q", member.cofactor}});
    const nlohmann::ordered_json find = {{"n", quadruplet.members[0].member},
                                         {"members", members},
                                         {"window", quadruplet.window},
                                         {"bpsw", std::all_of(bpsw.begin(), bpsw.end(), std::identity())},
                                         {"seconds", before_.seconds + session_seconds()}};
    text = find.dump() + "\n";
  }
  write_output(text, true);
  finds_.push_back(quadruplet.members[0].member);
  last_find_ = finds_.back();
  after_find_written(static_cast<int32_t>(finds_.size()));
}

void ConsoleFrontEnd::error(const std::string& message) {
  error_ = message;
  note(program_ + ": " + message);
}

void ConsoleFrontEnd::ended(RunEnd how, const SearchProgress& progress) {
  how_ = how;
  final_ = progress;
  if (how == RunEnd::error || options_.run.format != OutputFormat::text) return;
  // The end lines of every run that was not ended by an error. A results file that
  // cannot take them turns the run's end into that error: the caller still writes
  // the closing line and the last checkpoint.
  try {
    write_output(time_line(time_text(before_.seconds + session_seconds(), decimal_separator())) + "\n", false);
    write_output(std::string(SEPARATOR_LINE) + "\n", false);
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
  const SessionPace pace{session_seconds(), progress.windows - before_.windows};
  const std::string text =
      progress_text(run_totals(before_, progress, pace.seconds, true), options_.run.count, options_.run.max_windows, pace);
  if (terminal_) {
    std::fprintf(stderr, "\r%s\033[K", text.c_str());
    progress_shown_ = true;
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

void ConsoleFrontEnd::window_finished(const SearchProgress& progress) {
  boundary_.totals = totals(progress);
  boundary_.finds = finds_;
  if (results_) {
    boundary_.results_size = results_->size();
    boundary_.results_hash = results_->hash();
  }
  if (!options_.checkpoint.empty() &&
      Clock::now() - last_checkpoint_ >= std::chrono::duration<double>(options_.checkpoint_interval))
    save_checkpoint(false);
}

void ConsoleFrontEnd::save_checkpoint(bool complete) {
  if (options_.checkpoint.empty()) return;
  Checkpoint state = boundary_;
  state.complete = complete;
  if (complete) state.finds = finds_;
  write_checkpoint(options_.checkpoint, state);
  last_checkpoint_ = Clock::now();
}
