// The engine's deep-sieve stage: the depth of each batch, and its sieving.
#include "search/deep_sieve_stage.h"

#include <algorithm>

#include "mp/mp_base.h"
#include "search/deep_sieve_limit.h"
#include "search/deep_sieve_timing.h"
#include "search/search_limits.h"
#include "search/search_tuning.h"

DeepSieveStage::DeepSieveStage(const mp_int& origin) { mp_copy(origin, origin_); }

void DeepSieveStage::configure(const SieveDepth& setting, DivisorRange divisors, int threads) {
  const bool same_run = sieve_ && divisors == divisors_ && setting.memory_bytes == setting_.memory_bytes &&
                        threads == threads_;
  threads_ = std::max(threads, 1);
  setting_ = setting;
  if (same_run && setting.mode != SieveDepth::Mode::table) return;
  divisors_ = divisors;
  // Figures of the windows at table depth depend on the divisors.
  table_windows_ = 0;
  table_work_ = {};
  table_seconds_ = 0;
  depth_ = 0;
  limit_ = setting.mode == SieveDepth::Mode::table ? 0 : deep_sieve_limit(origin_, divisors.max_divisor);
  if (limit_ <= static_cast<uint64_t>(LARGEST_TABLE_PRIME)) {
    sieve_.reset();
    return;
  }
  stored_depth_ = deep_store_depth(batch_and_store_bytes(), limit_);
  sieve_ = std::make_unique<DeepBatchSieve>(origin_, limit_, stored_depth_);
}

bool DeepSieveStage::wants_calibration(double run_seconds) const {
  return enabled() && setting_.mode == SieveDepth::Mode::automatic && !calibrated_ &&
         table_windows_ >= DEEP_MIN_TABLE_WINDOWS && run_seconds >= DEEP_START_SECONDS;
}

void DeepSieveStage::calibrate() {
  // A member's cofactor is the member over a small prime: a few bits shorter.
  figures_ = measure_deep_sieve_figures(origin_, std::max(mp_bitsize(origin_) - 7, 2));
  calibrated_ = true;
}

bool DeepSieveStage::ready() const {
  if (!enabled() || table_windows_ < DEEP_MIN_TABLE_WINDOWS) return false;
  return setting_.mode == SieveDepth::Mode::fixed || (setting_.mode == SieveDepth::Mode::automatic && calibrated_);
}

uint64_t DeepSieveStage::depth_for(int64_t windows) const {
  if (!ready()) return 0;
  if (setting_.mode == SieveDepth::Mode::fixed) {
    const uint64_t depth = std::min(setting_.depth, limit_);
    return depth > static_cast<uint64_t>(LARGEST_TABLE_PRIME) ? depth : 0;
  }
  DeepSieveFigures figures = figures_;
  const double table_windows = static_cast<double>(std::max<int64_t>(table_windows_, 1));
  figures.fermat_tests_per_window = static_cast<double>(table_work_.fermat_tests) / table_windows;
  figures.other_seconds_per_window =
      std::max(table_seconds_ / table_windows - figures.fermat_tests_per_window * figures.fermat_seconds, 0.0);
  return plan_depth(figures, windows, limit_, stored_depth_).depth;
}

// The budget less the threads' scratch: for the stored residues (their share) and
// the batches (the rest).
uint64_t DeepSieveStage::batch_and_store_bytes() const {
  const uint64_t scratch = deep_sieve_bytes(0, threads_);
  return setting_.memory_bytes > scratch ? setting_.memory_bytes - scratch : 0;
}

int64_t DeepSieveStage::max_batch_windows() const {
  const double for_batches = (1 - DEEP_STORE_SHARE) * static_cast<double>(batch_and_store_bytes());
  const double windows = for_batches / static_cast<double>(DEEP_BATCH_BYTES_PER_WINDOW);
  return std::clamp<int64_t>(static_cast<int64_t>(windows), 1, DEEP_MAX_BATCH_WINDOWS);
}

void DeepSieveStage::record_table_windows(int64_t windows, const SearchCounts& work, double thread_seconds) {
  table_windows_ += windows;
  table_work_ += work;
  table_seconds_ += thread_seconds;
}

double DeepSieveStage::finds_per_window() const {
  if (table_windows_ == 0) return 0;
  // Laplace's rule keeps a rate of no pass yet, or of every one, away from 0 and 1.
  const double pass = static_cast<double>(table_work_.fermat_passes + 1) / static_cast<double>(table_work_.fermat_tests + 2);
  return static_cast<double>(table_work_.tested) / static_cast<double>(table_windows_) * pass * pass * pass * pass;
}

void DeepSieveStage::start(int64_t first_window, const std::vector<WindowHits>& windows, uint64_t depth) {
  std::vector<std::vector<int32_t>> positions(windows.size());
  for (size_t k = 0; k < windows.size(); ++k) {
    positions[k].reserve(windows[k].hits.size());
    for (const Hit& hit : windows[k].hits) positions[k].push_back(hit.position);
  }
  sieve_->start_batch(first_window, std::move(positions), depth);
  depth_ = sieve_->depth();
}

bool DeepSieveStage::sieve(DeepSieveScratch& scratch, const std::function<bool()>& keep_going) {
  return sieve_->sieve_slices(scratch, keep_going);
}

void DeepSieveStage::finish(std::vector<WindowHits>& windows) {
  const std::vector<std::vector<int32_t>> survivors = sieve_->take_survivors();
  for (size_t k = 0; k < windows.size(); ++k) {
    auto left = survivors[k].begin();
    for (Hit& hit : windows[k].hits) {
      while (left != survivors[k].end() && *left < hit.position) ++left;
      hit.dropped = left == survivors[k].end() || *left != hit.position;
    }
  }
}
