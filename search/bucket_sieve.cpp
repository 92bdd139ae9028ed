// The bucketed large primes of the class sieve: their entries, rings of buckets by
// segment and by window, placement afresh, and the sieving of a window's buckets.
#include "search/bucket_sieve.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "search/class_cells.h"
#include "search/search_tuning.h"

using namespace class_cells;

namespace {

// From a position read of class c, a prime p = 10 q + RESIDUE[pc] takes t steps
// (2 or 4) to the next position read, of class c', which lies t q + carry scan
// steps further on: its cell is 4 t q + delta further, delta = 4 carry + c' - c.
// Indexed by c + 4 pc; shift is log2(4 t).
struct WheelStep {
  uint32_t shift;
  int32_t delta;
};

constexpr std::array<WheelStep, 16> make_wheel() {
  std::array<WheelStep, 16> w{};
  for (int c = 0; c < 4; ++c) {
    for (int pc = 0; pc < 4; ++pc) {
      const int t = STEPS.next[RESIDUE[c]][pc];
      const int moved = RESIDUE[c] + t * RESIDUE[pc];
      w[static_cast<size_t>(c + 4 * pc)] = {t == 2 ? 3u : 4u, 4 * (moved / 10) + CLASS_OF[moved % 10] - c};
    }
  }
  return w;
}

constexpr std::array<WheelStep, 16> WHEEL = make_wheel();

// From a position with residue r, a prime p = 10 q + RESIDUE[pc] takes `steps`
// steps (0 to 3) to the first position read, of class `to`, which lies steps * q +
// carry scan steps further on (counted from the scan step of r's position).
struct FirstStep {
  uint32_t steps;
  uint32_t carry;
  uint32_t to;
};

constexpr std::array<std::array<FirstStep, 4>, 10> make_first() {
  std::array<std::array<FirstStep, 4>, 10> f{};
  for (int r = 0; r < 10; ++r) {
    for (int pc = 0; pc < 4; ++pc) {
      const int t = STEPS.first[r][pc];
      const int moved = r + t * RESIDUE[pc];
      f[static_cast<size_t>(r)][static_cast<size_t>(pc)] = {static_cast<uint32_t>(t), static_cast<uint32_t>(moved / 10),
                                                             static_cast<uint32_t>(CLASS_OF[moved % 10])};
    }
  }
  return f;
}

constexpr std::array<std::array<FirstStep, 4>, 10> FIRST = make_first();

// One bucketed by segment (above NEAR_PRIME) steps over at least 2q >= SEGMENT_STEPS
// scan steps, so it marks a segment at most once; one bucketed by window (above
// FAR_PRIME) likewise marks a window at most once.
constexpr uint32_t SEGMENT_STEPS = SCAN_STEPS / CLASS_SIEVE_SEGMENTS;
constexpr uint32_t SEGMENT_CELLS = 4 * SEGMENT_STEPS;
static_assert(SCAN_STEPS % CLASS_SIEVE_SEGMENTS == 0);
constexpr int32_t NEAR_PRIME = 5 * static_cast<int32_t>(SEGMENT_STEPS);
constexpr int32_t FAR_PRIME = 5 * SCAN_STEPS;

// Bucket entries, 43 bits: bits 0..18 the cell in the segment or window (4 s + c),
// 19..40 q, 41..42 pc, for the prime 10 q + RESIDUE[pc]. Six bytes each, moved as
// eight (a block ends in two spare bytes).
constexpr int ENTRY_BYTES = 6;
constexpr int Q_SHIFT = 19;
constexpr int PC_SHIFT = 41;
constexpr uint64_t CELL_MASK = (1u << Q_SHIFT) - 1;
constexpr uint64_t Q_MASK = (1u << (PC_SHIFT - Q_SHIFT)) - 1;
static_assert(CELLS <= CELL_MASK + 1);
static_assert(LARGEST_TABLE_PRIME / 10 <= Q_MASK);

// The rings reach the furthest slot a prime files itself under: four steps of the
// largest prime it holds from the end of a slot; a slot's index is a mask.
static_assert((SEGMENT_STEPS + 4LL * (FAR_PRIME / 10 + 1)) / SEGMENT_STEPS < CLASS_SIEVE_NEAR_SLOTS);
static_assert((SCAN_STEPS + 4LL * (LARGEST_TABLE_PRIME / 10 + 1)) / SCAN_STEPS < CLASS_SIEVE_FAR_SLOTS);
static_assert((CLASS_SIEVE_NEAR_SLOTS & (CLASS_SIEVE_NEAR_SLOTS - 1)) == 0);
static_assert((CLASS_SIEVE_FAR_SLOTS & (CLASS_SIEVE_FAR_SLOTS - 1)) == 0);

// Windows up to this are placed by one remainder per prime, of window * 1,000,000
// (below 2^63); windows beyond by the table's general rule.
constexpr int64_t FAST_PLACE_WINDOWS = INT64_MAX / SIEVE_WINDOW_SIZE;

// The entry's next mark, SPAN scan steps to a slot: how many slots further on it
// lies, and the entry for it. Bits above the entry's are ignored and kept.
template <uint32_t SPAN>
uint64_t next_mark(uint64_t entry, uint32_t& slots_ahead) {
  const WheelStep& w = WHEEL[(entry & 3) | (entry >> (PC_SHIFT - 2) & 0xC)];
  const uint32_t q = static_cast<uint32_t>(entry >> Q_SHIFT & Q_MASK);
  uint32_t cell = static_cast<uint32_t>(entry & CELL_MASK) + (q << w.shift) + static_cast<uint32_t>(w.delta);
  slots_ahead = cell / (4 * SPAN);
  cell -= slots_ahead * (4 * SPAN);
  return (entry & ~CELL_MASK) | cell;
}

// The first segment of a window, counted from window 0 modulo 2^64 (only its
// place in the ring matters).
uint64_t first_segment(int64_t window) { return static_cast<uint64_t>(window) * CLASS_SIEVE_SEGMENTS; }

}  // namespace

void BucketSieve::BucketRing::reset(size_t entries, uint32_t slots, uint32_t block_entries) {
  // A block per block_entries entries, one partly filled block per slot and the
  // block being drained.
  pool_.reset((entries + block_entries - 1) / block_entries + slots + 2, ENTRY_BYTES * size_t{block_entries} + 2);
  slot_mask_ = slots - 1;
  block_entries_ = block_entries;
  head_.assign(slots, -1);
  write_.assign(slots, nullptr);
  end_.assign(slots, nullptr);
}

size_t BucketSieve::BucketRing::memory_bytes() const {
  return pool_.memory_bytes() + head_.capacity() * sizeof(int32_t) +
         (write_.capacity() + end_.capacity()) * sizeof(uint8_t*);
}

// Puts a free block at the head of the slot's list. Kept out of line: once every
// few hundred entries, it would only crowd the registers of the loops that file.
[[gnu::noinline]] void BucketSieve::BucketRing::open_block(size_t slot) {
  head_[slot] = pool_.take(head_[slot]);
  write_[slot] = pool_.bytes(head_[slot]);
  end_[slot] = write_[slot] + ENTRY_BYTES * block_entries_;
}

inline void BucketSieve::BucketRing::file(uint64_t slot_number, uint64_t entry) {
  const size_t slot = slot_number & slot_mask_;
  uint8_t* to = write_[slot];
  if (to == end_[slot]) {
    open_block(slot);
    to = write_[slot];
  }
  std::memcpy(to, &entry, sizeof entry);
  write_[slot] = to + ENTRY_BYTES;
}

template <uint32_t SPAN, bool COUNT>
void BucketSieve::BucketRing::sieve(uint64_t slot_number, uint8_t* marks) {
  const size_t slot = slot_number & slot_mask_;
  int32_t block = head_[slot];
  if (block < 0) return;
  size_t used = static_cast<size_t>(write_[slot] - pool_.bytes(block)) / ENTRY_BYTES;
  head_[slot] = -1;
  write_[slot] = end_[slot] = nullptr;
  while (block >= 0) {
    const uint8_t* bytes = pool_.bytes(block);
    const int32_t next = pool_.next(block);
    // Blocks lie anywhere in the pool: fetch the next block's start early and
    // this one's entries a few lines ahead.
    if (next >= 0) {
      for (int line = 0; line < 4; ++line) __builtin_prefetch(pool_.bytes(next) + 64 * line);
    }
    for (size_t j = 0; j < used; ++j) {
      __builtin_prefetch(bytes + ENTRY_BYTES * j + 256);
      uint64_t entry;  // its top two bytes belong to the next entry
      std::memcpy(&entry, bytes + ENTRY_BYTES * j, sizeof entry);
      if constexpr (COUNT) ++marks[entry & CELL_MASK];
      uint32_t ahead;
      entry = next_mark<SPAN>(entry, ahead);
      file(slot_number + ahead, entry);
    }
    pool_.give_back(block);
    block = next;
    used = block_entries_;
  }
}

size_t BucketSieve::first_entry() const { return entries_up_to(table_, NEAR_PRIME); }

void BucketSieve::place(size_t first, int64_t window) {
  const prime_table_entry* table = table_.entries();
  const size_t size = static_cast<size_t>(table_.size());
  far_begin_ = std::max(entries_up_to(table_, FAR_PRIME), first);
  near_.reset(far_begin_ - first, CLASS_SIEVE_NEAR_SLOTS, CLASS_SIEVE_NEAR_BLOCK);
  far_.reset(size - far_begin_, CLASS_SIEVE_FAR_SLOTS, CLASS_SIEVE_FAR_BLOCK);

  // Each prime's offset in the window, then its first multiple the window reads,
  // filed under the segment or window that holds it.
  const bool fast = window >= 0 && window <= FAST_PLACE_WINDOWS;
  const int64_t shift = fast ? window * SIEVE_WINDOW_SIZE : 0;
  for (size_t i = first; i < size; ++i) {
    const int32_t p = table[i].prime;
    int32_t offset = table[i].offset;
    if (!fast) {
      offset = offset_in_window(table[i], window);
    } else if (shift != 0) {
      const int32_t r = static_cast<int32_t>(shift % p);
      offset -= 1 + r;
      offset += offset < 0 ? p + 1 : 1;
    }
    // The first position read from the offset on, in scan steps and class.
    const uint32_t q = static_cast<uint32_t>(p) / 10;
    const uint32_t pc = static_cast<uint32_t>(CLASS_OF[static_cast<uint32_t>(p) - 10 * q]);
    const uint32_t offset_steps = static_cast<uint32_t>(offset) / 10;
    const FirstStep& f = FIRST[static_cast<uint32_t>(offset) - 10 * offset_steps][pc];
    const uint32_t step = offset_steps + f.steps * q + f.carry;  // from the window's first scan step
    const uint64_t prime_bits = uint64_t{q} << Q_SHIFT | uint64_t{pc} << PC_SHIFT;
    if (i < far_begin_) {
      const uint32_t ahead = step / SEGMENT_STEPS;
      near_.file(first_segment(window) + ahead, prime_bits | (4 * (step - ahead * SEGMENT_STEPS) + f.to));
    } else {
      const uint32_t ahead = step / SCAN_STEPS;
      far_.file(static_cast<uint64_t>(window) + ahead, prime_bits | (4 * (step - ahead * SCAN_STEPS) + f.to));
    }
  }
}

void BucketSieve::mark(int64_t window, uint8_t* marks) { sieve<true>(window, marks); }

void BucketSieve::skip(int64_t window) { sieve<false>(window, nullptr); }

// The buckets of a window: each prime in them marks the window (when COUNT) and is
// filed under the next segment or window it marks.
template <bool COUNT>
void BucketSieve::sieve(int64_t window, uint8_t* marks) {
  far_.sieve<SCAN_STEPS, COUNT>(static_cast<uint64_t>(window), marks);
  for (uint32_t i = 0; i < uint32_t{CLASS_SIEVE_SEGMENTS}; ++i)
    near_.sieve<SEGMENT_STEPS, COUNT>(first_segment(window) + i, COUNT ? marks + i * SEGMENT_CELLS : nullptr);
}
