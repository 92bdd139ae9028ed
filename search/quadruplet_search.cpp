#include "search/quadruplet_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "mp/mp_base.h"
#include "numth/mp_numth.h"
#include "numth/mp_prime.h"
#include "search/integer_field.h"
#include "search/time_text.h"

namespace {

constexpr int32_t USED_TABLE_ENTRIES = PRIME_TABLE_ENTRIES - 1;  // the last entry stays empty
constexpr int32_t LARGEST_SMALL_DIVISOR = 32767;  // the small-factor search stops here
constexpr uint32_t COFACTOR_CHECK_LIMIT = 512;    // q is checked for primes from f to here
constexpr int32_t MEMBER_STEPS[4] = {0, 2, 6, 8};
constexpr int32_t REFRESH_HITS = 100;
constexpr int32_t SIEVE_BLOCK = 32768;        // positions sieved together by the small primes
constexpr int32_t LARGE_PRIME_CHUNK = 4096;   // entries of large primes carried together

// Characters of a UTF-8 text (the start field counts characters, not bytes).
size_t character_count(const std::string& text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}

// The prime generator of one table build, released on every way out.
class PrimeGenerator {
 public:
  explicit PrimeGenerator(int32_t start) { prime_sieve_init(sieve_, start); }
  ~PrimeGenerator() { prime_sieve_clear(sieve_); }
  PrimeGenerator(const PrimeGenerator&) = delete;
  PrimeGenerator& operator=(const PrimeGenerator&) = delete;
  int32_t next() { return prime_sieve_next(sieve_); }

 private:
  prime_sieve sieve_{};
};

}  // namespace

QuadrupletSearch::QuadrupletSearch(SearchFrontEnd& front_end)
    : front_end_(front_end),
      prime_table_(PRIME_TABLE_ENTRIES),
      sieve_window_(SIEVE_WINDOW_SIZE + 2),
      small_prime_xor_(SIEVE_WINDOW_SIZE + 2) {}

QuadrupletSearch::~QuadrupletSearch() = default;

void QuadrupletSearch::stop() { stopped_ = true; }
bool QuadrupletSearch::running() const { return active_; }
const SearchProgress& QuadrupletSearch::progress() const { return progress_; }
const prime_table_entry* QuadrupletSearch::prime_table() const { return prime_table_.data(); }
const uint8_t* QuadrupletSearch::sieve_window() const { return sieve_window_.data(); }

void QuadrupletSearch::build_prime_table(const mp_int& origin) {
  table_entries_ = 0;  // a build that fails leaves no usable table
  int32_t r = 0;
  mp_mod_int(origin, 3, r);
  prime_table_[0] = {3, 3 - r};

  PrimeGenerator primes(7);
  int32_t small_entries = 1;
  int32_t medium_entries = 1;
  for (int32_t i = 1; i < USED_TABLE_ENTRIES; ++i) {
    const int32_t p = primes.next();
    // The generator answers 1 only when its memory could not be had.
    if (p == 1) throw MPXMemory("build_prime_table: out of memory");
    mp_mod_int(origin, p, r);
    prime_table_[i] = {p, p - r};
    if (p <= LARGEST_SMALL_DIVISOR) small_entries = i + 1;
    if (p <= SIEVE_WINDOW_SIZE) medium_entries = i + 1;
  }

  // A number divisible by 257 distinct table primes is at least their product;
  // one bit of margin keeps the floating-point sum on the safe side.
  double bits = 0;
  for (int32_t i = 0; i < 257; ++i) bits += std::log2(prime_table_[i].prime);
  exact_count_bits_ = static_cast<int32_t>(bits) - 1;
  small_prime_entries_ = small_entries;
  medium_prime_entries_ = medium_entries;
  table_entries_ = USED_TABLE_ENTRIES;
}

void QuadrupletSearch::sieben() {
  uint8_t* counts = sieve_window_.data();
  uint16_t* xors = small_prime_xor_.data();
  std::memset(counts, 0, sieve_window_.size());
  std::memset(xors, 0, small_prime_xor_.size() * sizeof(uint16_t));
  prime_table_entry* table = prime_table_.data();
  const int32_t small_end = std::min(small_prime_entries_, table_entries_);
  const int32_t medium_end = std::min(medium_prime_entries_, table_entries_);

  // Primes below 32768 mark most positions, and tag them too: block by block, so
  // that a block's counters and tags stay in cache for all of them. Meanwhile an
  // offset holds the position itself.
  for (int32_t lo = 1; lo <= SIEVE_WINDOW_SIZE; lo += SIEVE_BLOCK) {
    const int32_t hi = std::min(lo + SIEVE_BLOCK - 1, SIEVE_WINDOW_SIZE);
    for (int32_t i = 0; i < small_end; ++i) {
      const int32_t p = table[i].prime;
      const uint16_t tag = static_cast<uint16_t>(p);
      int32_t k = table[i].offset;
      for (; k <= hi; k += p) {
        ++counts[k];
        xors[k] ^= tag;
      }
      table[i].offset = k;
    }
  }
  for (int32_t i = 0; i < small_end; ++i) table[i].offset -= SIEVE_WINDOW_SIZE;

  for (int32_t i = small_end; i < medium_end; ++i) {
    const int32_t p = table[i].prime;
    int32_t k = table[i].offset;
    for (; k <= SIEVE_WINDOW_SIZE; k += p) ++counts[k];
    table[i].offset = k - SIEVE_WINDOW_SIZE;
  }

  // A prime above the window size marks at most one position, in few windows: a
  // chunk of entries is carried without branches, collecting the positions they
  // mark, and then those are counted.
  int32_t marks[LARGE_PRIME_CHUNK];
  for (int32_t first = medium_end; first < table_entries_; first += LARGE_PRIME_CHUNK) {
    const int32_t last = std::min(first + LARGE_PRIME_CHUNK, table_entries_);
    int32_t marked = 0;
    for (int32_t i = first; i < last; ++i) {
      const int32_t k = table[i].offset;
      const int32_t hit = ~((SIEVE_WINDOW_SIZE - k) >> 31);  // all ones when k <= 1,000,000
      marks[marked] = k;
      marked -= hit;
      table[i].offset = k - SIEVE_WINDOW_SIZE + (table[i].prime & hit);
    }
    for (int32_t j = 0; j < marked; ++j) ++counts[marks[j]];
  }
}

void QuadrupletSearch::Button1Click() {
  if (active_) {  // a press during the run's event pump
    stopped_ = true;
    return;
  }
  stopped_ = false;
  active_ = true;
  front_end_.set_button_caption("Abbruch");
  try {
    run();
  } catch (const std::exception& e) {
    mp_clear4(member_, divisor_, cofactor_, candidate_);
    stopped_ = true;
    active_ = false;
    front_end_.set_button_caption("Suche");
    front_end_.show_error(e.what());
  }
}

void QuadrupletSearch::run() {
  if (character_count(front_end_.start_text()) < 10) front_end_.set_start_text("100000000");
  max_divisor_ = read_bounded_field(front_end_.max_divisor_text(), 10000, 1000, 10000000);
  min_divisor_ = read_bounded_field(front_end_.min_divisor_text(), 3, 3, INT32_MAX);
  wanted_ = front_end_.wanted_count();
  frequency_ = front_end_.counter_frequency();
  start_counter_ = front_end_.counter();
  progress_ = {};

  mp_init4(member_, divisor_, cofactor_, candidate_);
  mp_read_decimal(member_, front_end_.start_text());
  int32_t r = 0;
  mp_mod_int(member_, 10, r);
  mp_add_d(member_, static_cast<mp_digit>((10 - r) % 10), member_);
  mp_copy(member_, candidate_);  // the origin of the first window
  build_prime_table(candidate_);

  while (progress_.found < wanted_ && !stopped_) {
    sieben();
    // |member| <= |origin| + 1,000,000 throughout the window.
    counts_exact_ = std::max(mp_bitsize(candidate_), 20) + 1 <= exact_count_bits_;
    scan_window();
    ++progress_.windows;
    if (progress_.found < wanted_ && !stopped_) mp_add_d(candidate_, SIEVE_WINDOW_SIZE, candidate_);
    front_end_.window_scanned();
  }

  front_end_.set_time_caption(elapsed_text());
  mp_clear4(member_, divisor_, cofactor_, candidate_);
  front_end_.append_line("Zeit: " + front_end_.time_caption());
  front_end_.append_line("----------");
  stopped_ = true;
  active_ = false;
  front_end_.set_button_caption("Suche");
}

void QuadrupletSearch::scan_window() {
  const uint8_t* counts = sieve_window_.data();
  int32_t hit_counter = 1;
  int32_t position = 1;
  for (;;) {
    if (counts[position] == 1 && counts[position + 2] == 1 && counts[position + 6] == 1 &&
        counts[position + 8] == 1) {
      ++hit_counter;
      ++progress_.hits;
      test_candidate(position);
    }
    position += 10;
    // From a window's 99th hit to its 100th (and so on) this refreshes at every step.
    if (hit_counter % REFRESH_HITS == 0) refresh_progress();
    if (position > SIEVE_WINDOW_SIZE || progress_.found >= wanted_ || stopped_) return;
  }
}

uint32_t QuadrupletSearch::table_factor_in_range(int32_t position) const {
  // The range the small-factor search covers: a smallest divisor above the capped
  // largest one leaves only the largest.
  const uint32_t hi = static_cast<uint32_t>(std::min(max_divisor_, LARGEST_SMALL_DIVISOR));
  const uint32_t lo = std::min(static_cast<uint32_t>(min_divisor_), hi);
  const uint32_t p = small_prime_xor_[position];
  return p >= lo && p <= hi ? p : 0;
}

void QuadrupletSearch::test_candidate(int32_t position) {
  uint32_t f[4] = {};
  if (counts_exact_) {
    // Exactly one table prime divides each member, and neither 2 nor 5 does, so
    // the small divisor of a member is its table prime when that lies in range,
    // and the cofactor has a prime from f to 512 only when f divides it again.
    // Both are settled for all four members before any Fermat test.
    for (int i = 0; i < 4; ++i) {
      f[i] = table_factor_in_range(position + MEMBER_STEPS[i]);
      if (f[i] == 0) return;
    }
    for (int i = 0; i < 4; ++i) {
      if (f[i] > COFACTOR_CHECK_LIMIT) continue;
      mp_add_d(candidate_, static_cast<mp_digit>(position + MEMBER_STEPS[i]), member_);
      int32_t r = 0;
      mp_mod_int(member_, static_cast<int32_t>(f[i] * f[i]), r);
      if (r == 0) return;
    }
  }
  for (int i = 0; i < 4; ++i) {
    mp_add_d(candidate_, static_cast<mp_digit>(position + MEMBER_STEPS[i]), member_);
    if (!counts_exact_) {
      mp_small_factor(member_, static_cast<uint32_t>(min_divisor_), static_cast<uint32_t>(max_divisor_), f[i]);
      if (f[i] <= 1) return;
    }
    mp_set_int(divisor_, static_cast<int32_t>(f[i]));
    mp_div(member_, divisor_, cofactor_);
    if (!counts_exact_ && f[i] <= COFACTOR_CHECK_LIMIT) {
      uint32_t g = 0;
      mp_small_factor(cofactor_, f[i], COFACTOR_CHECK_LIMIT, g);
      if (g != 0) return;
    }
    if (!mp_is_psp2(cofactor_)) return;
    member_texts_[i] = entry_text(f[i]);
  }
  ++progress_.found;
  for (const std::string& text : member_texts_) front_end_.append_line(text);
  if (wanted_ > 1) front_end_.append_line("");
}

std::string QuadrupletSearch::entry_text(uint32_t f) {
  std::string member_text;
  std::string cofactor_text;
  mp_decimal(member_, member_text);
  mp_decimal(cofactor_, cofactor_text);
  return member_text + "\r\n  = " + std::to_string(f) + " \u00B7 " + cofactor_text;
}

std::string QuadrupletSearch::elapsed_text() const {
  const double seconds = static_cast<double>(front_end_.counter() - start_counter_) / static_cast<double>(frequency_);
  return time_text(seconds, front_end_.decimal_separator());
}

void QuadrupletSearch::refresh_progress() {
  front_end_.set_time_caption(elapsed_text());
  front_end_.process_events();
}
