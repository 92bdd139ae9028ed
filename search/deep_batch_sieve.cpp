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
uint64_t slice_width(size_t chunks) {
  const uint64_t width = DEEP_SLICE_CHUNK_STEPS * DEEP_SLICE_NUMBERS_PER_PRIME / std::max<size_t>(chunks, 1);
  return std::clamp(width, DEEP_SLICE_MIN_WIDTH, DEEP_SLICE_MAX_WIDTH);
}

}  // namespace

DeepBatchSieve::DeepBatchSieve(const mp_int& origin, uint64_t limit, ResidueKernel kernel)
    : limit_(limit), kernel_(kernel) {
  mp_copy(origin, origin_);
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
  const uint64_t batch_depth = std::min(depth, limit_);
  if (batch_depth <= static_cast<uint64_t>(LARGEST_TABLE_PRIME) || hits_.empty()) {
    slices_ = DeepPrimeSlices();
    candidates_.clear();
    return;
  }
  mp_number base;
  window_origin(origin_, first_window, base);
  base_ = std::make_unique<PreparedNumber>(base);
  slices_ = DeepPrimeSlices(batch_depth, slice_width(base_->chunks().size()));
  candidates_.assign((hits_.size() * CANDIDATES_PER_WINDOW + 63) / 64, 0);
  for (size_t k = 0; k < hits_.size(); ++k) {
    for (int32_t p : hits_[k]) {
      const uint64_t bit = k * CANDIDATES_PER_WINDOW + static_cast<uint64_t>(p) / 10;
      candidates_[bit / 64] |= uint64_t{1} << (bit % 64);
    }
  }
}

bool DeepBatchSieve::sieve_next_slice(DeepSieveScratch& scratch) {
  const uint64_t k = next_slice_.fetch_add(1, std::memory_order_relaxed);
  if (k >= slices_.count()) return false;
  slices_.generate(k, scratch.primes);
  scratch.residues.resize(scratch.primes.size());
  prime_residues(*base_, scratch.primes.data(), scratch.primes.size(), scratch.residues.data(), kernel_);
  sieve_primes(scratch);
  primes_sieved_.fetch_add(scratch.primes.size(), std::memory_order_relaxed);
  return true;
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
void DeepBatchSieve::sieve_primes(const DeepSieveScratch& scratch) {
  for (size_t i = 0; i < scratch.primes.size(); ++i) {
    const uint64_t p = scratch.primes[i];
    const uint64_t x0 = p - scratch.residues[i];  // 1 <= x0 <= p
    if (x0 > span_) continue;
    if (p >= span_) {  // x0 is the batch's only multiple of p
      if (member_digit(x0 % 10)) remove(x0);
      continue;
    }
    // The four starting points of the member digits among x0 .. x0 + 9p, each then
    // stepped by 10p.
    const uint64_t step = 10 * p;
    uint64_t x = x0, digit = x0 % 10;
    const uint64_t digit_step = p % 10;
    for (int j = 0; j < 10 && x <= span_; ++j, x += p, digit = (digit + digit_step) % 10)
      if (member_digit(digit))
        for (uint64_t y = x; y <= span_; y += step) remove(y);
  }
}

void DeepBatchSieve::remove(uint64_t x) {
  const uint64_t bit = x / 10;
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
  slices_ = DeepPrimeSlices();
  return survivors;
}
