// The window's search button and its run.
#include "app/window_search.h"

#include "texts/integer_field.h"
#include "texts/output_lines.h"
#include "texts/start_text.h"
#include "texts/time_text.h"

namespace {

// While a window's hit counter is a multiple of this, every scan step refreshes.
constexpr int32_t REFRESH_HITS = 100;

}  // namespace

void WindowSearch::Button1Click() {
  if (search_.running()) {  // a press during the run's event pump
    search_.stop();
    return;
  }
  form_.set_button_caption("Abbruch");
  if (replaces_start(form_.start_text())) form_.set_start_text(REPLACEMENT_START);
  RunRequest request;
  try {
    request.divisors.max_divisor = read_largest_divisor(form_.max_divisor_text());
    request.divisors.min_divisor = read_smallest_divisor(form_.min_divisor_text());
  } catch (const InvalidIntegerText& e) {
    become_idle();
    form_.show_error(e.what());
    return;
  }
  request.start = form_.start_text();
  request.wanted = wanted_ = form_.wanted_count();
  request.on_calling_thread = true;
  request.end_window = window_limit_;
  frequency_ = form_.counter_frequency();
  start_counter_ = last_pump_ = form_.counter();
  error_.clear();
  search_.run(request, *this);
}

void WindowSearch::find(const FoundQuadruplet& quadruplet, const SearchProgress&) {
  for (const FoundMember& member : quadruplet.members) form_.append_line(entry_text(member));
  if (wanted_ > 1) form_.append_line("");
}

// Between member tests, table blocks and windows: a pump when the last one is a
// tenth of a second ago.
void WindowSearch::progress(const SearchProgress&) {
  const int64_t now = form_.counter();
  if (static_cast<double>(now - last_pump_) >= PUMP_INTERVAL_SECONDS * static_cast<double>(frequency_)) {
    form_.process_events();
    last_pump_ = now;
  }
}

// Each step passed while the hit counter is a multiple of 100 refreshes; an abort
// pressed there leaves the scan at once.
void WindowSearch::scanned(const ScanSteps& steps) {
  if (steps.hit_counter % REFRESH_HITS != 0) return;
  for (int32_t step = steps.from_step; step < steps.to_step && !search_.stop_requested(); ++step) refresh();
}

void WindowSearch::ended(RunEnd how, const SearchProgress&) {
  if (how == RunEnd::error) {
    become_idle();
    form_.show_error(error_);
    return;
  }
  form_.set_time_caption(elapsed_text());
  form_.append_line(time_line(form_.time_caption()));
  form_.append_line(SEPARATOR_LINE);
  become_idle();
}

void WindowSearch::become_idle() { form_.set_button_caption("Suche"); }

void WindowSearch::refresh() {
  form_.set_time_caption(elapsed_text());
  form_.process_events();
  last_pump_ = form_.counter();
}

std::string WindowSearch::elapsed_text() const {
  const double seconds = static_cast<double>(form_.counter() - start_counter_) / static_cast<double>(frequency_);
  return time_text(seconds, form_.decimal_separator());
}
