#include "search/quadruplet_search.h"

#include <algorithm>

#include "mp/mp_base.h"
#include "mp/mp_number.h"
#include "search/integer_field.h"
#include "search/run_origin.h"
#include "search/search_tuning.h"
#include "search/time_text.h"
#include "search/window_engine.h"
#include "search/window_worker.h"

QuadrupletSearch::QuadrupletSearch(SearchFrontEnd& front_end) : front_end_(front_end) {}

void QuadrupletSearch::Button1Click() {
  if (active_) {  // a press during the run's event pump
    stop();
    return;
  }
  stopped_ = false;
  active_ = true;
  front_end_.set_button_caption("Abbruch");
  auto become_idle = [this] {
    stopped_ = true;
    active_ = false;
    front_end_.set_button_caption("Suche");
  };
  try {
    run();
  } catch (const std::exception& e) {
    become_idle();
    front_end_.show_error(e.what());
    return;
  }
  front_end_.append_line("Zeit: " + front_end_.time_caption());
  front_end_.append_line("----------");
  become_idle();
}

// A whole run up to its time caption; the caller writes the end lines.
void QuadrupletSearch::run() {
  if (character_count(front_end_.start_text()) < SHORTEST_START) front_end_.set_start_text(REPLACEMENT_START);
  divisors_.max_divisor = read_bounded_field(front_end_.max_divisor_text(), 10000, 1000, 10000000);
  divisors_.min_divisor = read_bounded_field(front_end_.min_divisor_text(), 3, 3, INT32_MAX);
  wanted_ = front_end_.wanted_count();
  frequency_ = front_end_.counter_frequency();
  start_counter_ = front_end_.counter();
  last_pump_ = start_counter_;
  progress_ = {};
  progress_.windows = resume_window_;
  progress_.found = resume_found_;

  // The origin of the first window: the start number moved up to a multiple of 10.
  mp_number origin;
  read_run_origin(front_end_.start_text(), origin);

  if (executor_) {
    search_with(*executor_, front_end_.start_text());
  } else if (table_.build_prime_table(origin, threads_, [this] { return poll(); })) {
    progress_.table_built = true;
    if (threads_ == 1) {
      search_here(origin);
    } else {
      WindowEngine engine(table_, origin, threads_);
      search_with(engine, front_end_.start_text());
    }
  }
  front_end_.set_time_caption(elapsed_text());
}

bool QuadrupletSearch::windows_remain() const {
  return progress_.found < wanted_ && !stopped_ && (window_limit_ == 0 || progress_.windows < window_limit_);
}

// The window's run: every window on this thread, with the refresh rule of the
// time caption (at a window's 99th hit, 199th, .. until the next one, the caption
// is refreshed and events pumped at every scan step) and, in between, an event
// pump whenever the last one is PUMP_INTERVAL_SECONDS ago.
void QuadrupletSearch::search_here(const mp_int& origin) {
  WindowWorker worker(table_, origin, divisors_);
  FoundQuadruplet found;
  const std::function<bool()> keep_going = [&] {
    take_counts(worker.counts());
    return poll();
  };
  for (int64_t window = progress_.windows; windows_remain(); ++window) {
    worker.count_window(window);
    int32_t hit_counter = 1;
    int32_t step = 0;  // the next scan step: position 1 + 10 * step
    bool left = false;
    for (int32_t position : worker.hits()) {
      const int32_t hit_step = (position - 1) / 10;
      if (!refresh_steps(hit_counter, step, hit_step)) {
        left = true;
        break;
      }
      ++hit_counter;
      const MemberTest::Outcome outcome = worker.test(position, keep_going, found);
      take_counts(worker.counts());
      if (outcome == MemberTest::Outcome::passed) write_quadruplet(found);
      if (hit_counter % REFRESH_HITS == 0) refresh_progress();
      step = hit_step + 1;
      if (outcome == MemberTest::Outcome::stopped || progress_.found >= wanted_ || stopped_) {
        left = outcome == MemberTest::Outcome::stopped || step < SCAN_STEPS;
        break;
      }
    }
    if (left || !refresh_steps(hit_counter, step, SCAN_STEPS)) break;
    finish_window();
    poll();
  }
}

// The scan steps from_step .. to_step - 1, which hold no hit: each refreshes the
// progress while the hit counter is a multiple of 100. False when the run was
// stopped at one of them before the window's last step.
bool QuadrupletSearch::refresh_steps(int32_t hit_counter, int32_t from_step, int32_t to_step) {
  if (hit_counter % REFRESH_HITS != 0) return true;
  for (int32_t step = from_step; step < to_step; ++step) {
    refresh_progress();
    if (stopped_ && step + 1 < SCAN_STEPS) return false;
  }
  return true;
}

// The console's run on worker threads or other processes: the same windows,
// finds and lines as the run on this thread, handed on in ascending order.
void QuadrupletSearch::search_with(WindowExecutor& executor, const std::string& start) {
  auto take_executor_counts = [&] { take_counts(executor.counts()); };
  WindowHandlers handlers;
  handlers.find = [this](const FoundQuadruplet& quadruplet) {
    write_quadruplet(quadruplet);
    return progress_.found < wanted_;
  };
  handlers.window_finished = [&](int64_t) {
    take_executor_counts();
    finish_window();
    return windows_remain();
  };
  handlers.pump = [&] {
    take_executor_counts();
    front_end_.show_progress(progress_);
    front_end_.process_events();
  };
  WindowRun run;
  run.start = start;
  run.divisors = divisors_;
  run.first_window = progress_.windows;
  run.end_window = window_limit_;
  executor.search(run, stopped_, handlers);
  take_executor_counts();
}

void QuadrupletSearch::write_quadruplet(const FoundQuadruplet& quadruplet) {
  ++progress_.found;
  front_end_.write_quadruplet(quadruplet, wanted_ > 1);
}

void QuadrupletSearch::finish_window() {
  ++progress_.windows;
  front_end_.window_finished(progress_);
}

void QuadrupletSearch::take_counts(const MemberTest::Counts& counts) {
  progress_.hits = counts.hits;
  progress_.tested = counts.tested;
  progress_.fermat_tests = counts.fermat_tests;
  progress_.fermat_passes = counts.fermat_passes;
}

std::string QuadrupletSearch::elapsed_text() const {
  const double seconds =
      resume_seconds_ + static_cast<double>(front_end_.counter() - start_counter_) / static_cast<double>(frequency_);
  return time_text(seconds, front_end_.decimal_separator());
}

void QuadrupletSearch::refresh_progress() {
  front_end_.set_time_caption(elapsed_text());
  front_end_.show_progress(progress_);
  front_end_.process_events();
  last_pump_ = front_end_.counter();
}

// Pumps events when the last pump is PUMP_INTERVAL_SECONDS ago; answers whether
// the run goes on.
bool QuadrupletSearch::poll() {
  const int64_t now = front_end_.counter();
  if (static_cast<double>(now - last_pump_) >= PUMP_INTERVAL_SECONDS * static_cast<double>(frequency_)) {
    front_end_.show_progress(progress_);
    front_end_.process_events();
    last_pump_ = now;
  }
  return !stopped_;
}
