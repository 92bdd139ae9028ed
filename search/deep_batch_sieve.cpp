// The deep sieve of one batch of windows (see deep_batch_sieve.h).
#include "search/deep_batch_sieve.h"

#include <algorithm>
#include <stdexcept>

#include "search/run_origin.h"
#include "search/search_limits.h"
#include "search/search_tuning.h"

namespace {

constexpr uint64_t CANDIDATES_PER_WINDOW = SIEVE_WINDOW_SIZE / 10;

// Whether a number ending in this digit can be a member (1, 3, 7, 9).
bool member_digit(uint64_t digit) { return (digit & 1) != 0 && digit != 5; }

// Slice width for a number of `chunks` pieces: the slice's residues take about
// DEEP_SLICE_CHUNK_STEPS kernel steps.
uint64_t width_for_chunks(size_t chunks) {
  const uint64_t width = DEEP_SLICE_CHUNK_STEPS * DEEP_SLICE_NUMBERS_PER_PRIME / std::max<size_t>(chunks, 1);
  return std::clamp(width, DEEP_SLICE_MIN_WIDTH, DEEP_SLICE_MAX_WIDTH);
}

}  // namespace

DeepBatchSieve::DeepBatchSieve(const mp_int& origin, uint64_t limit, uint64_t stored_depth, ResidueKernel kernel)
    : limit_(limit), kernel_(kernel), slice_width_(width_for_chunks(PreparedNumber(origin).chunks().size())) {
  mp_copy(origin, origin_);
  const uint64_t stored = std::min({stored_depth, limit, STORED_PRIME_LIMIT - 1});
  store_ = DeepResidueStore(DeepPrimeSlices::whole_slices(stored, slice_width_));
}

void DeepBatchSieve::start_batch(int64_t first_window, std::vector<std::vector<int32_t>> hits, uint64_t depth) {
  for (const std::vector<int32_t>& window : hits) {
    for (size_t i = 0; i < window.size(); ++i) {
      const int32_t p = window[i];
      if (p < 1 || p > SIEVE_WINDOW_SIZE - 9 || p % 10 != 1 || (i > 0 && p <= window[i - 1]))
        throw std::invalid_argument("DeepBatchSieve: hit positions must ascend through 1, 11, .., 999991");
    }
  }
  first_window_ = first_window;
  hits_ = std::move(hits);
  span_ = hits_.size() * uint64_t{SIEVE_WINDOW_SIZE};
  next_slice_.store(0, std::memory_order_relaxed);
  primes_sieved_.store(0, std::memory_order_relaxed);
  stored_primes_sieved_.store(0, std::memory_order_relaxed);
  multiples_checked_.store(0, std::memory_order_relaxed);
  const uint64_t batch_depth = std::min(depth, limit_);
  if (batch_depth <= static_cast<uint64_t>(LARGEST_TABLE_PRIME) || hits_.empty()) {
    slices_ = DeepPrimeSlices();
    candidates_.clear();
    summary_.clear();
    return;
  }
  mp_number base;
  window_origin(origin_, first_window, base);
  base_ = std::make_unique<PreparedNumber>(base);
  distance_ = PreparedNumber(static_cast<uint64_t>(first_window) * SIEVE_WINDOW_SIZE);
  slices_ = DeepPrimeSlices(batch_depth, slice_width_);
  candidates_.assign((hits_.size() * CANDIDATES_PER_WINDOW + 63) / 64, 0);
  for (size_t k = 0; k < hits_.size(); ++k) {
    for (int32_t p : hits_[k]) {
      const uint64_t bit = k * CANDIDATES_PER_WINDOW + static_cast<uint64_t>(p) / 10;
      candidates_[bit / 64] |= uint64_t{1} << (bit % 64);
    }
  }
  summary_.assign((candidates_.size() + 63) / 64 + 1, 0);  // the last word: no_candidate_
  no_candidate_ = (summary_.size() - 1) * 4096;
  for (size_t j = 0; j < candidates_.size(); ++j)
    if (candidates_[j] != 0) summary_[j / 64] |= uint64_t{1} << (j % 64);
}

bool DeepBatchSieve::sieve_next_slice(DeepSieveScratch& scratch) {
  const uint64_t k = next_slice_.fetch_add(1, std::memory_order_relaxed);
  if (k >= slices_.count()) return false;
  slice_residues(k, scratch);
  multiples_checked_.fetch_add(sieve_primes(scratch), std::memory_order_relaxed);
  primes_sieved_.fetch_add(scratch.primes.size(), std::memory_order_relaxed);
  return true;
}

// The primes of slice k and their residues of the batch's base = origin + d: from
// the store, r = (r_origin + d mod p) mod p; otherwise generated and reduced, and,
// for a whole slice the store has room for, r_origin = (r - d mod p) mod p kept.
void DeepBatchSieve::slice_residues(uint64_t k, DeepSieveScratch& s) {
  const bool stored = store_.holds(k);
  if (stored) {
    store_.read(k, s.primes, s.residues);
    while (!s.primes.empty() && s.primes.back() > slices_.depth()) s.primes.pop_back();  // a batch's last slice
    s.residues.resize(s.primes.size());
  } else {
    slices_.generate(k, s.primes);
    s.residues.resize(s.primes.size());
    prime_residues(*base_, s.primes.data(), s.primes.size(), s.residues.data(), kernel_);
  }
  const bool keep = !stored && k < store_.slices() && (k + 1) * slice_width_ <= slices_.depth() - LARGEST_TABLE_PRIME;
  if (!stored && !keep) return;
  s.distance.resize(s.primes.size());
  prime_residues(distance_, s.primes.data(), s.primes.size(), s.distance.data(), kernel_);
  for (size_t i = 0; i < s.primes.size(); ++i) {
    const uint64_t p = s.primes[i], r = s.residues[i], d = s.distance[i];
    s.distance[i] = stored ? (r + d >= p ? r + d - p : r + d) : (r >= d ? r - d : r + p - d);
  }
  if (stored) {
    s.residues.swap(s.distance);
    stored_primes_sieved_.fetch_add(s.primes.size(), std::memory_order_relaxed);
  } else {
    store_.keep(k, s.primes, s.distance);
  }
}

bool DeepBatchSieve::sieve_slices(DeepSieveScratch& scratch, const std::function<bool()>& keep_going) {
  for (;;) {
    if (!keep_going()) return false;
    if (!sieve_next_slice(scratch)) return true;
  }
}

// For each prime p with residue r of the batch's base, the numbers base + x
// (1 <= x <= span) that p divides are x = p - r + j p. Those ending in 1, 3, 7 or
// 9 are members of the hit at bit floor(x / 10); the others are no member.
uint64_t DeepBatchSieve::sieve_primes(const DeepSieveScratch& scratch) {
  const std::vector<uint64_t>& primes = scratch.primes;
  uint64_t checked = 0;
  const size_t stepped = static_cast<size_t>(std::lower_bound(primes.begin(), primes.end(), span_) - primes.begin());
  for (size_t i = 0; i < stepped; ++i) {
    // The four starting points of the member digits among x0 .. x0 + 9p, each then
    // stepped by 10p.
    const uint64_t p = primes[i];
    const uint64_t step = 10 * p, digit_step = p % 10;
    uint64_t x = p - scratch.residues[i], digit = x % 10;
    for (int j = 0; j < 10 && x <= span_; ++j, x += p, digit = (digit + digit_step) % 10)
      if (member_digit(digit))
        for (uint64_t y = x; y <= span_; y += step, ++checked) remove(y / 10);
  }
  // From the span on, x0 = p - r is the batch's only multiple of p. Whether it lands
  // in the batch is a coin toss, so it picks a bit without a branch: its own or
  // the one past the candidates, which the summary never marks.
  const uint64_t span = span_, none = no_candidate_;
  for (size_t i = stepped; i < primes.size(); ++i) {
    const uint64_t x = primes[i] - scratch.residues[i];
    const uint64_t digit = x % 10;
    const uint64_t member = static_cast<uint64_t>(x <= span) & (digit & 1) & static_cast<uint64_t>(digit != 5);
    remove(none + ((x / 10 - none) & (0 - member)));  // masks: the compiler keeps no branch
  }
  return checked;
}

void DeepBatchSieve::remove(uint64_t bit) {
  if ((summary_[bit / 4096] >> (bit / 64 % 64) & 1) == 0) return;
  const uint64_t mask = uint64_t{1} << (bit % 64);
  std::atomic_ref<uint64_t> word(candidates_[bit / 64]);
  // Hits are rare among the candidates: test first, write only to clear a hit.
  if ((word.load(std::memory_order_relaxed) & mask) != 0) word.fetch_and(~mask, std::memory_order_relaxed);
}

std::vector<std::vector<int32_t>> DeepBatchSieve::take_survivors() {
  std::vector<std::vector<int32_t>> survivors = std::move(hits_);
  if (!candidates_.empty()) {
    for (size_t k = 0; k < survivors.size(); ++k) {
      std::erase_if(survivors[k], [&](int32_t p) {
        const uint64_t bit = k * CANDIDATES_PER_WINDOW + static_cast<uint64_t>(p) / 10;
        return (candidates_[bit / 64] >> (bit % 64) & 1) == 0;
      });
    }
  }
  hits_.clear();
  candidates_.clear();
  summary_.clear();
  slices_ = DeepPrimeSlices();
  return survivors;
}
