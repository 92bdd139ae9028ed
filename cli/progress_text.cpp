// The console's progress line, estimate and closing totals.
#include "cli/progress_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "search/search_limits.h"

// Only the counters and the seconds are summed here. Windows, finds and sieve depth are copied
// from progress, so in a resumed run its windows and finds must already count from the run's
// beginning.
RunTotals run_totals(const RunTotals& before, const SearchProgress& progress, double session_seconds, bool all) {
  RunTotals t;
  t.windows = progress.windows;
  t.counts = before.counts;
  t.counts += all ? progress.all : progress.finished;
  t.found = progress.found;
  t.seconds = before.seconds + session_seconds;
  t.sieve_depth = progress.sieve_depth;
  return t;
}

double estimated_seconds_left(const RunTotals& t, int32_t wanted) {
  const int32_t left = wanted - t.found;
  // Tested before the time, so a run that has all its finds gets 0 even when no time has passed.
  if (left <= 0) return 0;
  if (t.seconds <= 0) return -1;
  double model_rate = 0;  // finds per second the counters predict
  const SearchCounts& c = t.counts;
  if (c.fermat_tests > 0) {
    const double pass = static_cast<double>(c.fermat_passes) / static_cast<double>(c.fermat_tests);
    // With 1000 hits tested in 10 s and a tenth of the Fermat tests passed, this gives 100 * 0.1^4
    // = 0.01 finds per second.
    model_rate = static_cast<double>(c.tested) / t.seconds * pass * pass * pass * pass;
  }
  double rate = 0;
  // At 0.01 finds per second, after 10 s without a find, the rate is 1 / (10 + 100), so one wanted
  // find is 110 s away. With no test passed yet the model gives 0, and only real finds can supply
  // a rate.
  if (model_rate > 0) {
    // The model counts as one find made in the time it predicts for one; each real
    // find then weighs as much as the model.
    rate = (t.found + 1) / (t.seconds + 1 / model_rate);
  } else if (t.found > 0) {
    rate = t.found / t.seconds;
  }
  return rate > 0 ? left / rate : -1;
}

double estimated_run_seconds_left(const RunTotals& t, int32_t wanted, int64_t end_window, const SessionPace& pace) {
  const double to_count = estimated_seconds_left(t, wanted);
  // The limit counts the whole run's windows, but the pace is this session's: with 40 of 100
  // windows done and 20 of them made in the last 10 s, 30 s remain.
  if (end_window <= 0 || pace.windows <= 0 || pace.seconds <= 0) return to_count;
  const double to_limit =
      static_cast<double>(std::max<int64_t>(end_window - t.windows, 0)) * pace.seconds / static_cast<double>(pace.windows);
  // A negative to_count means unknown and must not win the minimum.
  return to_count < 0 ? to_limit : std::min(to_count, to_limit);
}

std::string duration_text(double seconds) {
  char text[48];
  if (seconds < 60)
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  else if (seconds < 3600)
    std::snprintf(text, sizeof text, "%.0f min", seconds / 60);
  else if (seconds < 86400 * 2)
    std::snprintf(text, sizeof text, "%.1f h", seconds / 3600);
  else
    std::snprintf(text, sizeof text, "%.1f days", seconds / 86400);
  return text;
}

std::string totals_text(const RunTotals& t) {
  char deep[96] = "";
  // With the deep sieve off, deep stays empty and adds nothing to the line.
  if (t.sieve_depth > 0)
    std::snprintf(deep, sizeof deep, ", %lld left by the deep sieve to %.3g", static_cast<long long>(t.counts.hits_left),
                  static_cast<double>(t.sieve_depth));
  char text[320];
  std::snprintf(text, sizeof text, "%lld windows, %.0f numbers, %lld hits%s, %lld Fermat tests, %d found, %s",
                static_cast<long long>(t.windows), static_cast<double>(t.windows) * SIEVE_WINDOW_SIZE,
                static_cast<long long>(t.counts.hits), deep, static_cast<long long>(t.counts.fermat_tests), t.found,
                duration_text(t.seconds).c_str());
  return text;
}

std::string progress_text(const RunTotals& t, int32_t wanted, int64_t end_window, const SessionPace& pace) {
  const double rate =
      pace.seconds > 0 ? static_cast<double>(pace.windows) * SIEVE_WINDOW_SIZE / pace.seconds : 0;
  char rate_text[48];
  std::snprintf(rate_text, sizeof rate_text, " (%.3g/s)", rate);
  std::string line = totals_text(t);
  // The 8 is the length of " numbers", so the rate lands right after that word; totals_text must
  // keep it in its wording.
  line.insert(line.find(" numbers") + 8, rate_text);
  if (t.found < wanted) {
    const double left = estimated_run_seconds_left(t, wanted, end_window, pace);
    line += left < 0 ? ", no estimate yet" : ", about " + duration_text(left) + " to go (estimate)";
  }
  return line;
}
