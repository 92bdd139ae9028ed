// The prime offset table: the sieving primes and their offsets in the first window.
#include "search/prime_table.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "mp/mp_base.h"
#include "numth/mp_residues.h"
#include "search/prime_generator.h"
#include "search/search_tuning.h"
#include "search/thread_team.h"

namespace {

// Entries per block of the offset computation, so that polls come at a steady pace
// (search_tuning.h): blocks of about the same cost whatever the length of a short
// origin; for a long one as many entries as it has digits, so that mp_mod_ints
// shares the root of its remainder tree among them; never more than the bound.
int32_t offset_block_entries(const mp_int& origin) {
  const int32_t entries =
      origin.used >= mp_residue_tree_cutoff ? origin.used : TABLE_BLOCK_DIGIT_WORK / std::max(origin.used, 1);
  return std::clamp(entries, TABLE_BLOCK_MIN_ENTRIES, TABLE_BLOCK_MAX_ENTRIES);
}

}  // namespace

PrimeTable::PrimeTable() {
  try {
    entries_.allocate(PRIME_TABLE_ENTRIES);
  } catch (const std::bad_alloc&) {
    throw MPXMemory("prime_table: alloc");  // in the library's words, naming what is missing
  }
}

bool PrimeTable::build_prime_table(const mp_int& origin, int threads, const std::function<bool()>& poll) {
  used_ = 0;  // a build that fails leaves no usable table
  threads = std::max(threads, 1);
  try {
    generate_primes(threads);
    if (!compute_offsets(origin, threads, poll)) return false;
  } catch (const std::bad_alloc&) {
    throw MPXMemory("build_prime_table: alloc");  // its slices of primes, its blocks' residues
  }

  // A number divisible by 257 distinct table primes is at least their product;
  // one bit of margin keeps the floating-point sum on the safe side.
  double bits = 0;
  for (int32_t i = 0; i < 257; ++i) bits += std::log2(entries_[static_cast<size_t>(i)].prime);
  exact_count_bits_ = static_cast<int32_t>(bits) - 1;
  small_entries_ = 1;
  while (entries_[static_cast<size_t>(small_entries_)].prime <= LARGEST_SMALL_DIVISOR) ++small_entries_;
  used_ = USED_TABLE_ENTRIES;
  return true;
}

// Entry 1 holds 3, entries 2.. the primes from 7 in increasing order. The range
// 7..29,005,549 is cut into slices of equal width that the threads generate
// independently; then they lay the slices end to end, again a slice each.
void PrimeTable::generate_primes(int threads) {
  constexpr int32_t FIRST = 7;
  constexpr int32_t END = LARGEST_TABLE_PRIME + 1;
  const int32_t slice_count = (END - FIRST + PRIME_SLICE_WIDTH - 1) / PRIME_SLICE_WIDTH;
  const int team = std::min(threads, slice_count);
  std::vector<std::vector<int32_t>> slices(static_cast<size_t>(slice_count));
  std::atomic<int32_t> next_slice{0};
  run_team(team, [&](int) {
    for (int32_t s; (s = next_slice.fetch_add(1)) < slice_count;) {
      const int32_t lo = FIRST + s * PRIME_SLICE_WIDTH;
      const int32_t hi = std::min(lo + PRIME_SLICE_WIDTH, END);
      std::vector<int32_t>& primes = slices[static_cast<size_t>(s)];
      PrimeGenerator generator(lo, "build_prime_table");
      for (int32_t p = generator.next(); p < hi; p = generator.next()) primes.push_back(p);
    }
  });

  std::vector<size_t> first_entry(static_cast<size_t>(slice_count) + 1, 1);
  for (size_t s = 0; s < slices.size(); ++s) first_entry[s + 1] = first_entry[s] + slices[s].size();
  if (first_entry.back() != static_cast<size_t>(USED_TABLE_ENTRIES))
    mp_assertion_failed("1,799,998 primes from 7", "prime_table");
  entries_[0].prime = 3;
  next_slice = 0;
  run_team(team, [&](int) {
    for (int32_t s; (s = next_slice.fetch_add(1)) < slice_count;) {
      prime_table_entry* entry = &entries_[first_entry[static_cast<size_t>(s)]];
      for (int32_t p : slices[static_cast<size_t>(s)]) (entry++)->prime = p;
    }
  });
}

// offset := prime - origin mod prime, block by block. The calling thread polls
// between its blocks; once a poll answers false no thread takes another block.
bool PrimeTable::compute_offsets(const mp_int& origin, int threads, const std::function<bool()>& poll) {
  const int32_t block = offset_block_entries(origin);
  const int32_t block_count = (USED_TABLE_ENTRIES + block - 1) / block;
  std::atomic<int32_t> next_block{0};
  std::atomic<bool> abandoned{false};
  run_team(std::min(threads, block_count), [&](int t) {
    std::vector<int32_t> primes(static_cast<size_t>(block)), residues(static_cast<size_t>(block));
    for (int32_t b; !abandoned.load(std::memory_order_relaxed) && (b = next_block.fetch_add(1)) < block_count;) {
      const int32_t begin = b * block;
      const int32_t n = std::min(block, USED_TABLE_ENTRIES - begin);
      for (int32_t j = 0; j < n; ++j) primes[static_cast<size_t>(j)] = entries_[static_cast<size_t>(begin + j)].prime;
      mp_mod_ints(origin, primes.data(), n, residues.data());
      for (int32_t j = 0; j < n; ++j) {
        prime_table_entry& e = entries_[static_cast<size_t>(begin + j)];
        e.offset = e.prime - residues[static_cast<size_t>(j)];
      }
      if (t == 0 && poll && !poll()) abandoned = true;
    }
  });
  return !abandoned;
}
