#include "search/class_window_sieve.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "search/search_tuning.h"

namespace {

constexpr int32_t CELLS = 4 * SCAN_STEPS;  // cell 4s + c stands for position 10s + RESIDUE[c]
static_assert(SCAN_STEPS % 4 == 0);         // hits are found four scan steps at a time
constexpr int32_t RESIDUE[4] = {1, 3, 7, 9};
// The class of a residue modulo 10 among 1, 3, 7, 9; -1 for the residues never read.
constexpr int32_t CLASS_OF[10] = {-1, 0, -1, 1, -1, -1, -1, 2, -1, 3};

// Multiples of a prime p (p mod 10 = RESIDUE[pc]) step through the residues modulo
// 10; these count the steps of p from a position with residue r.
struct StepTables {
  uint8_t first[10][4];        // to the first position read, itself included
  uint8_t next[10][4];         // to the next position read after it
  uint8_t to_class[4][10][4];  // to the first position of class c, itself included
};

constexpr StepTables make_step_tables() {
  StepTables s{};
  for (int r = 0; r < 10; ++r) {
    for (int pc = 0; pc < 4; ++pc) {
      auto residue = [&](int t) { return (r + t * RESIDUE[pc]) % 10; };
      int t = 0;
      while (CLASS_OF[residue(t)] < 0) ++t;
      s.first[r][pc] = static_cast<uint8_t>(t);
      for (t = 1; CLASS_OF[residue(t)] < 0;) ++t;
      s.next[r][pc] = static_cast<uint8_t>(t);
      for (int c = 0; c < 4; ++c) {
        for (t = 0; residue(t) != RESIDUE[c];) ++t;
        s.to_class[c][r][pc] = static_cast<uint8_t>(t);
      }
    }
  }
  return s;
}

constexpr StepTables STEPS = make_step_tables();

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

// Bucketed primes. One bucketed by segment (above NEAR_PRIME) steps over at least
// 2q >= SEGMENT_STEPS scan steps, so it marks a segment at most once; one bucketed
// by window (above FAR_PRIME) likewise marks a window at most once.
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
// largest prime it holds from the end of a slot.
constexpr uint32_t NEAR_SLOTS = 32;
constexpr uint32_t FAR_SLOTS = 128;
static_assert((SEGMENT_STEPS + 4LL * (FAR_PRIME / 10 + 1)) / SEGMENT_STEPS < NEAR_SLOTS);
static_assert((SCAN_STEPS + 4LL * (LARGEST_TABLE_PRIME / 10 + 1)) / SCAN_STEPS < FAR_SLOTS);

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

void ClassWindowSieve::BucketRing::reset(size_t entries, uint32_t slots, uint32_t block_entries) {
  const size_t blocks = (entries + block_entries - 1) / block_entries + slots + 2;
  slot_mask_ = slots - 1;
  block_entries_ = block_entries;
  block_bytes_ = ENTRY_BYTES * size_t{block_entries} + 2;
  if (bytes_.size() != blocks * block_bytes_) bytes_.allocate(blocks * block_bytes_);
  next_.resize(blocks);
  head_.assign(slots, -1);
  write_.assign(slots, nullptr);
  end_.assign(slots, nullptr);
  for (size_t b = 0; b < blocks; ++b) next_[b] = b + 1 < blocks ? static_cast<int32_t>(b + 1) : -1;
  free_ = 0;
}

size_t ClassWindowSieve::BucketRing::memory_bytes() const {
  return bytes_.size() + (next_.capacity() + head_.capacity()) * sizeof(int32_t) +
         (write_.capacity() + end_.capacity()) * sizeof(uint8_t*);
}

// Puts a free block at the head of the slot's list.
void ClassWindowSieve::BucketRing::open_block(size_t slot) {
  const int32_t b = free_;
  // The pool holds a block per block_entries_ entries, one partly filled
  // block per slot and the block being drained; running out is a fault of that count.
  if (b < 0) throw std::logic_error("class sieve: bucket blocks exhausted");
  free_ = next_[size_t(b)];
  next_[size_t(b)] = head_[slot];
  head_[slot] = b;
  write_[slot] = bytes_.data() + size_t(b) * block_bytes_;
  end_[slot] = write_[slot] + ENTRY_BYTES * block_entries_;
}

inline void ClassWindowSieve::BucketRing::file(uint64_t slot_number, uint64_t entry) {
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
void ClassWindowSieve::BucketRing::sieve(uint64_t slot_number, uint8_t* marks) {
  const size_t slot = slot_number & slot_mask_;
  int32_t block = head_[slot];
  if (block < 0) return;
  const uint8_t* pool = bytes_.data();
  size_t used = static_cast<size_t>(write_[slot] - (pool + size_t(block) * block_bytes_)) / ENTRY_BYTES;
  head_[slot] = -1;
  write_[slot] = end_[slot] = nullptr;
  while (block >= 0) {
    const uint8_t* bytes = pool + size_t(block) * block_bytes_;
    const int32_t next = next_[size_t(block)];
    // Blocks lie anywhere in the pool: fetch the next block's start early and
    // this one's entries a few lines ahead.
    if (next >= 0) {
      for (int line = 0; line < 4; ++line) __builtin_prefetch(pool + size_t(next) * block_bytes_ + 64 * line);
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
    next_[size_t(block)] = free_;
    free_ = block;
    block = next;
    used = block_entries_;
  }
}

ClassWindowSieve::ClassWindowSieve(const PrimeTable& table)
    : table_(table), cells_(CELLS + 1), large_marks_(CELLS) {}

size_t ClassWindowSieve::cell_index(int32_t position) {
  return static_cast<size_t>(4 * (position / 10) + CLASS_OF[position % 10]);
}

size_t ClassWindowSieve::memory_bytes() const {
  return cells_.capacity() * sizeof(uint32_t) + large_marks_.capacity() + pattern_.capacity() * sizeof(uint32_t) +
         streams_.capacity() * sizeof(ClassStream) + near_.memory_bytes() + far_.memory_bytes();
}

void ClassWindowSieve::place(int64_t window) {
  if (placed_ && window == next_window_) return;
  const uint64_t ahead = static_cast<uint64_t>(window) - static_cast<uint64_t>(next_window_);
  if (placed_ && window > next_window_ && ahead <= CLASS_SIEVE_CARRY_WINDOWS) {
    for (int64_t w = next_window_; w < window; ++w) sieve_buckets<false>(w);
    place_streams(window);
  } else {
    place_afresh(window);
    placed_ = true;
  }
  next_window_ = window;
}

void ClassWindowSieve::place_afresh(int64_t window) {
  const prime_table_entry* table = table_.entries();
  const size_t size = static_cast<size_t>(table_.size());
  auto entries_to = [&](int32_t prime) {
    return static_cast<size_t>(std::upper_bound(table, table + size, prime,
                                                [](int32_t v, const prime_table_entry& e) { return v < e.prime; }) -
                               table);
  };
  pattern_end_ = std::min(size, size_t{CLASS_SIEVE_PATTERN_PRIMES});
  near_begin_ = std::max(entries_to(NEAR_PRIME), pattern_end_);
  far_begin_ = std::max(entries_to(FAR_PRIME), near_begin_);
  streams_.resize(near_begin_ - pattern_end_);
  // Blocks are sieved by the primes that mark every class of them: 4 p < block.
  const int32_t largest_blocked = static_cast<int32_t>(CLASS_SIEVE_BLOCK_CELLS - 1) / 4;
  blocked_streams_end_ = std::clamp(entries_to(largest_blocked), pattern_end_, near_begin_) - pattern_end_;
  build_pattern();
  place_streams(window);
  near_.reset(far_begin_ - near_begin_, NEAR_SLOTS, CLASS_SIEVE_NEAR_BLOCK);
  far_.reset(size - far_begin_, FAR_SLOTS, CLASS_SIEVE_FAR_BLOCK);

  // Each bucketed prime's offset in the window, then its first multiple the window
  // reads, filed under the segment or window that holds it.
  const bool fast = window >= 0 && window <= FAST_PLACE_WINDOWS;
  const int64_t shift = fast ? window * SIEVE_WINDOW_SIZE : 0;
  for (size_t i = near_begin_; i < size; ++i) {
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

void ClassWindowSieve::place_streams(int64_t window) {
  const prime_table_entry* table = table_.entries();
  for (size_t j = 0; j < streams_.size(); ++j) {
    const prime_table_entry& e = table[pattern_end_ + j];
    const uint32_t p = static_cast<uint32_t>(e.prime);
    const uint32_t offset = static_cast<uint32_t>(offset_in_window(e, window));
    const uint32_t pc = static_cast<uint32_t>(CLASS_OF[p % 10]);
    ClassStream& s = streams_[j];
    s.prime = p;
    for (int c = 0; c < 4; ++c) {
      const uint32_t position = offset + STEPS.to_class[c][offset % 10][pc] * p;
      s.next[c] = 4 * (position / 10) + static_cast<uint32_t>(c);
    }
  }
}

// Two periods of the cells that the pattern primes give, from window 0's first scan
// step on, tagged.
void ClassWindowSieve::build_pattern() {
  const prime_table_entry* table = table_.entries();
  pattern_period_ = 1;
  for (size_t i = 0; i < pattern_end_; ++i) pattern_period_ *= table[i].prime;
  const uint32_t steps = 2 * static_cast<uint32_t>(pattern_period_);
  pattern_.assign(4 * size_t{steps}, 0);
  for (size_t i = 0; i < pattern_end_; ++i) {
    const uint32_t p = static_cast<uint32_t>(table[i].prime);
    const uint32_t offset = static_cast<uint32_t>(table[i].offset);
    const uint32_t pc = static_cast<uint32_t>(CLASS_OF[p % 10]);
    const uint32_t value = COUNT_ONE + (static_cast<int32_t>(i) < table_.small_prime_entries() ? p : 0);
    for (int c = 0; c < 4; ++c) {
      const uint32_t position = offset + STEPS.to_class[c][offset % 10][pc] * p;
      for (uint32_t s = position / 10; s < steps; s += p) pattern_[4 * size_t{s} + static_cast<size_t>(c)] += value;
    }
  }
}

// Cells [from, to) of the window counted as the pattern primes mark them.
void ClassWindowSieve::copy_pattern(uint32_t from, uint32_t to, bool tags) {
  const size_t period_cells = 4 * static_cast<size_t>(pattern_period_);
  uint32_t* cells = cells_.data();
  while (from < to) {
    const size_t at = (pattern_phase_cells_ + from) % period_cells;
    const size_t n = std::min<size_t>(to - from, 2 * period_cells - at);
    const uint32_t* pattern = pattern_.data() + at;
    if (tags) {
      std::memcpy(cells + from, pattern, n * sizeof(uint32_t));
    } else {
      for (size_t i = 0; i < n; ++i) cells[from + i] = pattern[i] & ~SMALL_PRIME_MASK;
    }
    from += static_cast<uint32_t>(n);
  }
}

// Streams [first, last) mark the cells below `end`. A prime's four classes lie
// within one stride of each other, so they step together while all are below `end`
// and then each marks at most once more, without a branch: one already past `end`
// marks the spare cell after the window's.
void ClassWindowSieve::mark_streams(size_t first, size_t last, uint32_t end, bool tags) {
  uint32_t* cells = cells_.data();
  const size_t small_end = static_cast<size_t>(std::max(table_.small_prime_entries(), 0));
  for (size_t j = first; j < last; ++j) {
    ClassStream& s = streams_[j];
    const uint32_t stride = 4 * s.prime;
    const uint32_t value = COUNT_ONE + (tags && pattern_end_ + j < small_end ? s.prime : 0);
    uint32_t c0 = s.next[0], c1 = s.next[1], c2 = s.next[2], c3 = s.next[3];
    for (uint32_t top = std::max(std::max(c0, c1), std::max(c2, c3)); top < end; top += stride) {
      cells[c0] += value;
      cells[c1] += value;
      cells[c2] += value;
      cells[c3] += value;
      c0 += stride;
      c1 += stride;
      c2 += stride;
      c3 += stride;
    }
    for (uint32_t* c : {&c0, &c1, &c2, &c3}) {
      const bool below = *c < end;
      cells[below ? *c : uint32_t{CELLS}] += value;
      *c += below ? stride : 0;
    }
    s.next[0] = c0;
    s.next[1] = c1;
    s.next[2] = c2;
    s.next[3] = c3;
  }
}

// The cells, block by block: a block gets the pattern and the primes that mark
// every class of it while it stays in cache, then the other streams mark the whole
// window. The streams then move on to the next window.
void ClassWindowSieve::sieve_cells(bool tags) {
  const uint64_t period = static_cast<uint64_t>(pattern_period_);
  pattern_phase_cells_ = 4 * (static_cast<uint64_t>(next_window_) % period * (SCAN_STEPS % period) % period);
  for (uint32_t lo = 0; lo < uint32_t{CELLS}; lo += CLASS_SIEVE_BLOCK_CELLS) {
    const uint32_t hi = std::min(lo + CLASS_SIEVE_BLOCK_CELLS, uint32_t{CELLS});
    copy_pattern(lo, hi, tags);
    mark_streams(0, blocked_streams_end_, hi, tags);
  }
  mark_streams(blocked_streams_end_, streams_.size(), CELLS, tags);
  for (ClassStream& s : streams_) {
    for (uint32_t& next : s.next) next -= CELLS;
  }
}

// The buckets of a window: each prime in them marks the window (when COUNT) and is
// filed under the next segment or window it marks.
template <bool COUNT>
void ClassWindowSieve::sieve_buckets(int64_t window) {
  far_.sieve<SCAN_STEPS, COUNT>(static_cast<uint64_t>(window), large_marks_.data());
  for (uint32_t i = 0; i < uint32_t{CLASS_SIEVE_SEGMENTS}; ++i)
    near_.sieve<SEGMENT_STEPS, COUNT>(first_segment(window) + i, large_marks_.data() + i * SEGMENT_CELLS);
}

void ClassWindowSieve::count(bool tags) {
  place(next_window_);
  sieve_cells(tags);
  std::memset(large_marks_.data(), 0, large_marks_.size());
  sieve_buckets<true>(next_window_);
  counted_window_ = next_window_++;
}

void ClassWindowSieve::find_hits(std::vector<int32_t>& positions) const {
  // Four scan steps at a time: the top bytes of their 16 cells packed into bytes
  // and added to the marks of the bucketed primes (modulo 256, as counters are);
  // a step is a hit when its four counters are each 1.
  const __m128i one = _mm_set1_epi8(1);
  const __m128i* cells = reinterpret_cast<const __m128i*>(cells_.data());
  const __m128i* marks = reinterpret_cast<const __m128i*>(large_marks_.data());
  for (int32_t s = 0; s < SCAN_STEPS; s += 4) {
    const __m128i* c = cells + s;
    const __m128i low = _mm_packs_epi32(_mm_srli_epi32(_mm_loadu_si128(c), 24), _mm_srli_epi32(_mm_loadu_si128(c + 1), 24));
    const __m128i high =
        _mm_packs_epi32(_mm_srli_epi32(_mm_loadu_si128(c + 2), 24), _mm_srli_epi32(_mm_loadu_si128(c + 3), 24));
    const __m128i counts = _mm_add_epi8(_mm_packus_epi16(low, high), _mm_loadu_si128(marks + s / 4));
    const uint32_t ones = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(counts, one)));
    if (ones == 0) continue;
    for (int32_t i = 0; i < 4; ++i) {
      if ((ones >> (4 * i) & 0xF) == 0xF) positions.push_back(10 * (s + i) + 1);
    }
  }
}
