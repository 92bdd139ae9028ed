// The engine's deep-sieve stage: the sieving of each batch, and its figures.
#include "search/deep_sieve_stage.h"

#include <algorithm>

#include "mp/mp_base.h"
#include "search/deep_sieve_limit.h"
#include "search/deep_sieve_timing.h"
#include "search/search_limits.h"
#include "search/search_tuning.h"

// Connects the engine's hit lists to one DeepBatchSieve that lives across searches. configure
// splits the memory budget between stored residues and batches and builds or drops the sieve;
// start, sieve and finish then take each batch through it, and finish writes the outcome back as
// marks on the hits. These three use the sieve without a check, so they need a configure that left
// it enabled.
DeepSieveStage::DeepSieveStage(const mp_int& origin) { mp_copy(origin, origin_); }

DeepSieveScope DeepSieveStage::configure(const SieveDepth& setting, DivisorRange divisors, int threads) {
  // Compared before the members are overwritten below. A match keeps the sieve, and with it the
  // residues stored so far.
  const bool same_run = sieve_ && divisors == divisors_ && setting.memory_bytes == setting_.memory_bytes &&
                        threads == threads_;
  threads_ = std::max(threads, 1);
  setting_ = setting;
  scope_.setting = setting;
  if (same_run && setting.mode != SieveDepth::Mode::table) return scope_;
  divisors_ = divisors;
  scope_.limit = setting.mode == SieveDepth::Mode::table ? 0 : deep_sieve_limit(origin_, divisors.max_divisor);
  if (!scope_.enabled()) {
    sieve_.reset();
    scope_.stored_depth = 0;
    scope_.max_windows = 1;
    return scope_;
  }
  // batch_and_store_bytes reads setting_ and threads_, so both must be set by now.
  scope_.stored_depth = deep_store_depth(batch_and_store_bytes(), scope_.limit);
  const double for_batches = (1 - DEEP_STORE_SHARE) * static_cast<double>(batch_and_store_bytes());
  // At least one window is allowed even when scratch uses up the whole budget.
  scope_.max_windows = std::clamp<int64_t>(
      static_cast<int64_t>(for_batches / static_cast<double>(DEEP_BATCH_BYTES_PER_WINDOW)), 1, DEEP_MAX_BATCH_WINDOWS);
  sieve_ = std::make_unique<DeepBatchSieve>(origin_, scope_.limit, scope_.stored_depth);
  return scope_;
}

DeepSieveFigures DeepSieveStage::measure_figures() const {
  // A member's cofactor is the member over a small prime: a few bits shorter.
  return measure_deep_sieve_figures(origin_, std::max(mp_bitsize(origin_) - 7, 2));
}

// The budget less the threads' scratch: for the stored residues (their share) and
// the batches (the rest).
uint64_t DeepSieveStage::batch_and_store_bytes() const {
  const uint64_t scratch = deep_sieve_bytes(0, threads_);
  // The comparison keeps the unsigned difference from wrapping when the budget is below the
  // scratch.
  return setting_.memory_bytes > scratch ? setting_.memory_bytes - scratch : 0;
}

void DeepSieveStage::start(int64_t first_window, const std::vector<WindowHits>& windows, uint64_t depth) {
  std::vector<std::vector<int32_t>> positions(windows.size());
  for (size_t k = 0; k < windows.size(); ++k) {
    positions[k].reserve(windows[k].hits.size());
    for (const Hit& hit : windows[k].hits) positions[k].push_back(hit.position);
  }
  sieve_->start_batch(first_window, std::move(positions), depth);
}

bool DeepSieveStage::sieve(DeepSieveScratch& scratch, const std::function<bool()>& keep_going) {
  return sieve_->sieve_slices(scratch, keep_going);
}

void DeepSieveStage::finish(std::vector<WindowHits>& windows) {
  const std::vector<std::vector<int32_t>> survivors = sieve_->take_survivors();
  // A merge of two ascending lists, which needs the windows given to start, in the same order.
  // With hits 11, 31, 51 and survivors 11, 51, left stands at 51 when 31 comes, so 31 is dropped
  // and 51 then matches.
  for (size_t k = 0; k < windows.size(); ++k) {
    auto left = survivors[k].begin();
    for (Hit& hit : windows[k].hits) {
      while (left != survivors[k].end() && *left < hit.position) ++left;
      hit.dropped = left == survivors[k].end() || *left != hit.position;
    }
  }
}
