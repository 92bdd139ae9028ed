#include "search/class_window_sieve.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "search/search_tuning.h"

namespace {

constexpr int32_t CELLS = 4 * SCAN_STEPS;  // cell 4s + c stands for position 10s + RESIDUE[c]
static_assert(SCAN_STEPS % 4 == 0);  // hits are found four scan steps at a time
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

// Bucket entries: bits 0..19 the position in the window (1..999,999, always read),
// bits 20..44 the prime, bits 45..46 its class modulo 10. Six bytes each, moved as
// eight (a block ends in two spare bytes).
constexpr int ENTRY_BYTES = 6;
constexpr int PRIME_SHIFT = 20;
constexpr int CLASS_SHIFT = 45;
constexpr uint64_t POSITION_MASK = (uint64_t{1} << PRIME_SHIFT) - 1;
constexpr uint64_t ENTRY_MASK = (uint64_t{1} << 47) - 1;
constexpr size_t BLOCK_BYTES = ENTRY_BYTES * CLASS_SIEVE_BUCKET_BLOCK + 2;
static_assert(LARGEST_TABLE_PRIME < (1 << (CLASS_SHIFT - PRIME_SHIFT)));

// The ring of buckets reaches the furthest window a prime files itself under: from
// a position of at most 1,000,000, four steps of the largest prime.
constexpr int32_t RING = 128;
static_assert((SIEVE_WINDOW_SIZE + 4LL * LARGEST_TABLE_PRIME) / SIEVE_WINDOW_SIZE < RING);

// Windows up to this are placed with a floating-point quotient: window * 1,000,000
// stays below 2^63, and for primes above 2^13 the quotient by one is off by at most 1.
constexpr int64_t FAST_PLACE_WINDOWS = INT64_MAX / SIEVE_WINDOW_SIZE;
static_assert(CLASS_SIEVE_BUCKET_PRIME >= (1 << 13));

uint64_t bucket_entry(uint32_t position, uint32_t prime) {
  return position | uint64_t{prime} << PRIME_SHIFT | uint64_t(CLASS_OF[prime % 10]) << CLASS_SHIFT;
}

}  // namespace

ClassWindowSieve::ClassWindowSieve(const PrimeTable& table)
    : table_(table), cells_(CELLS), large_marks_(CELLS), slot_head_(RING, -1) {
  place_afresh(0);
}

size_t ClassWindowSieve::cell_index(int32_t position) {
  return static_cast<size_t>(4 * (position / 10) + CLASS_OF[position % 10]);
}

size_t ClassWindowSieve::memory_bytes() const {
  return cells_.capacity() * sizeof(uint32_t) + large_marks_.capacity() + pattern_.capacity() * sizeof(uint32_t) +
         streams_.capacity() * sizeof(ClassStream) + block_bytes_.capacity() +
         (block_next_.capacity() + block_used_.capacity() + slot_head_.capacity()) * sizeof(int32_t);
}

void ClassWindowSieve::place(int64_t window) {
  if (window == next_window_) return;
  if (window > next_window_ && window - next_window_ <= CLASS_SIEVE_CARRY_WINDOWS) {
    for (int64_t w = next_window_; w < window; ++w) sieve_bucket<false>(w);
    place_streams(window);
  } else {
    place_afresh(window);
  }
  next_window_ = window;
}

void ClassWindowSieve::place_afresh(int64_t window) {
  const prime_table_entry* table = table_.entries();
  const size_t size = static_cast<size_t>(table_.size());
  pattern_end_ = std::min(size, size_t{CLASS_SIEVE_PATTERN_PRIMES});
  bucket_begin_ = static_cast<size_t>(
      std::upper_bound(table, table + size, CLASS_SIEVE_BUCKET_PRIME,
                       [](int32_t v, const prime_table_entry& e) { return v < e.prime; }) -
      table);
  bucket_begin_ = std::max(bucket_begin_, pattern_end_);
  streams_.resize(bucket_begin_ - pattern_end_);
  blocked_end_ = 0;
  while (blocked_end_ < streams_.size() &&
         4 * table[pattern_end_ + blocked_end_].prime < CLASS_SIEVE_BLOCK_CELLS)
    ++blocked_end_;
  build_pattern();
  place_streams(window);

  const size_t bucketed = size - bucket_begin_;
  const size_t blocks = (bucketed + CLASS_SIEVE_BUCKET_BLOCK - 1) / CLASS_SIEVE_BUCKET_BLOCK + RING + 2;
  block_bytes_.resize(blocks * BLOCK_BYTES);
  block_next_.resize(blocks);
  block_used_.resize(blocks);
  clear_buckets();

  // Each large prime's offset in the window, then its first multiple the window
  // reads, filed under the window that holds it.
  const bool fast = window >= 0 && window <= FAST_PLACE_WINDOWS;
  const uint64_t shift = static_cast<uint64_t>(window) * SIEVE_WINDOW_SIZE;
  const double shift_estimate = static_cast<double>(shift);
  for (size_t i = bucket_begin_; i < size; ++i) {
    const int32_t p = table[i].prime;
    int32_t offset;
    if (fast) {
      // r := shift mod p from a quotient estimate that is off by at most 1.
      const uint64_t q = static_cast<uint64_t>(shift_estimate / p);
      int64_t r = static_cast<int64_t>(shift - q * static_cast<uint64_t>(p));
      if (r < 0) r += p;
      else if (r >= p) r -= p;
      offset = table[i].offset - 1 - static_cast<int32_t>(r);
      if (offset < 0) offset += p;
      offset += 1;
    } else {
      offset = offset_in_window(table[i], window);
    }
    const uint32_t pc = static_cast<uint32_t>(CLASS_OF[p % 10]);
    uint32_t position = static_cast<uint32_t>(offset) + STEPS.first[offset % 10][pc] * static_cast<uint32_t>(p);
    const uint32_t ahead = (position - 1) / SIEVE_WINDOW_SIZE;
    position -= ahead * SIEVE_WINDOW_SIZE;
    file(window + ahead, bucket_entry(position, static_cast<uint32_t>(p)));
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

void ClassWindowSieve::copy_pattern(int64_t window, bool tags) {
  const uint64_t period = static_cast<uint64_t>(pattern_period_);
  const size_t phase = static_cast<uint64_t>(window) % period * (SCAN_STEPS % period) % period;
  const uint32_t* from = pattern_.data() + 4 * phase;
  uint32_t* to = cells_.data();
  for (size_t s = 0; s < size_t{SCAN_STEPS}; s += period) {
    const size_t n = 4 * std::min<size_t>(period, SCAN_STEPS - s);
    if (tags) {
      std::memcpy(to + 4 * s, from, n * sizeof(uint32_t));
    } else {
      for (size_t i = 0; i < n; ++i) to[4 * s + i] = from[i] & ~SMALL_PRIME_MASK;
    }
  }
}

// Streams [first, last) mark every cell block of `block` cells in turn, then move
// on to the next window.
void ClassWindowSieve::sieve_streams(size_t first, size_t last, uint32_t block, bool tags) {
  uint32_t* cells = cells_.data();
  const size_t small_end = static_cast<size_t>(std::max(table_.small_prime_entries(), 0));
  for (uint32_t lo = 0; lo < uint32_t{CELLS}; lo += block) {
    const uint32_t hi = std::min(lo + block, uint32_t{CELLS});
    for (size_t j = first; j < last; ++j) {
      ClassStream& s = streams_[j];
      const uint32_t stride = 4 * s.prime;
      const uint32_t value = COUNT_ONE + (tags && pattern_end_ + j < small_end ? s.prime : 0);
      for (uint32_t& next : s.next) {
        uint32_t c = next;
        for (; c < hi; c += stride) cells[c] += value;
        next = c;
      }
    }
  }
  for (size_t j = first; j < last; ++j) {
    for (uint32_t& next : streams_[j].next) next -= CELLS;
  }
}

// The bucket of `window`: each prime in it marks the window (when COUNT) and is
// filed under the next window it marks.
template <bool COUNT>
void ClassWindowSieve::sieve_bucket(int64_t window) {
  uint8_t* marks = large_marks_.data();
  int32_t& head = slot_head_[static_cast<size_t>(window & (RING - 1))];
  int32_t block = head;
  head = -1;
  while (block >= 0) {
    const uint8_t* bytes = block_bytes_.data() + size_t(block) * BLOCK_BYTES;
    const int32_t used = block_used_[size_t(block)];
    for (int32_t j = 0; j < used; ++j) {
      uint64_t entry;
      std::memcpy(&entry, bytes + ENTRY_BYTES * j, sizeof entry);
      entry &= ENTRY_MASK;
      uint32_t position = static_cast<uint32_t>(entry & POSITION_MASK);
      const uint32_t p = static_cast<uint32_t>(entry >> PRIME_SHIFT) & ((1u << (CLASS_SHIFT - PRIME_SHIFT)) - 1);
      const uint32_t pc = static_cast<uint32_t>(entry >> CLASS_SHIFT);
      do {
        const uint32_t s = position / 10;
        const uint32_t r = position - 10 * s;
        if constexpr (COUNT) ++marks[4 * s + static_cast<uint32_t>(CLASS_OF[r])];
        position += STEPS.next[r][pc] * p;
      } while (position <= uint32_t{SIEVE_WINDOW_SIZE});
      const uint32_t ahead = (position - 1) / SIEVE_WINDOW_SIZE;
      position -= ahead * SIEVE_WINDOW_SIZE;
      file(window + ahead, (entry & ~POSITION_MASK) | position);
    }
    const int32_t next = block_next_[size_t(block)];
    block_next_[size_t(block)] = free_block_;
    free_block_ = block;
    block = next;
  }
}

void ClassWindowSieve::clear_buckets() {
  std::fill(slot_head_.begin(), slot_head_.end(), -1);
  const int32_t blocks = static_cast<int32_t>(block_next_.size());
  for (int32_t b = 0; b < blocks; ++b) block_next_[size_t(b)] = b + 1 < blocks ? b + 1 : -1;
  free_block_ = blocks > 0 ? 0 : -1;
}

int32_t ClassWindowSieve::take_block() {
  const int32_t b = free_block_;
  // The pool holds a block per 1024 primes and one partial block per window of
  // the ring; running out would be a fault of that count.
  if (b < 0) throw std::logic_error("class sieve: bucket blocks exhausted");
  free_block_ = block_next_[size_t(b)];
  return b;
}

void ClassWindowSieve::file(int64_t window, uint64_t entry) {
  int32_t& head = slot_head_[static_cast<size_t>(window & (RING - 1))];
  int32_t block = head;
  if (block < 0 || block_used_[size_t(block)] == CLASS_SIEVE_BUCKET_BLOCK) {
    const int32_t fresh = take_block();
    block_next_[size_t(fresh)] = block;
    block_used_[size_t(fresh)] = 0;
    head = block = fresh;
  }
  int32_t& used = block_used_[size_t(block)];
  std::memcpy(block_bytes_.data() + size_t(block) * BLOCK_BYTES + ENTRY_BYTES * used, &entry, sizeof entry);
  ++used;
}

void ClassWindowSieve::count(bool tags) {
  copy_pattern(next_window_, tags);
  sieve_streams(0, blocked_end_, CLASS_SIEVE_BLOCK_CELLS, tags);
  sieve_streams(blocked_end_, streams_.size(), CELLS, tags);
  std::memset(large_marks_.data(), 0, large_marks_.size());
  sieve_bucket<true>(next_window_);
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
    const __m128i high = _mm_packs_epi32(_mm_srli_epi32(_mm_loadu_si128(c + 2), 24), _mm_srli_epi32(_mm_loadu_si128(c + 3), 24));
    const __m128i counts = _mm_add_epi8(_mm_packus_epi16(low, high), _mm_loadu_si128(marks + s / 4));
    const uint32_t ones = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(counts, one)));
    if (ones == 0) continue;
    for (int32_t i = 0; i < 4; ++i) {
      if ((ones >> (4 * i) & 0xF) == 0xF) positions.push_back(10 * (s + i) + 1);
    }
  }
}
