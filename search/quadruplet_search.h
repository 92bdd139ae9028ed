// The almost-prime quadruplet search: its state, the prime offset table, the sieve
// window and the run started by the search button. Free of any GUI toolkit; it
// talks to its front end only through SearchFrontEnd.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mp/mp_types.h"
#include "search/search_front_end.h"

struct prime_table_entry {
  int32_t prime;
  int32_t offset;  // position of the prime's next multiple in the coming window, 1..prime
};

constexpr int32_t PRIME_TABLE_ENTRIES = 1800000;  // entries 1..1,799,999 are used
constexpr int32_t SIEVE_WINDOW_SIZE = 1000000;    // numbers per window

// Counters of the active (or last) run, for the console's progress line.
struct SearchProgress {
  int64_t windows = 0;  // sieve windows scanned
  int64_t hits = 0;     // positions whose four members each have one table prime
  int32_t found = 0;    // quadruplets written
};

class QuadrupletSearch {
 public:
  explicit QuadrupletSearch(SearchFrontEnd& front_end);
  ~QuadrupletSearch();
  QuadrupletSearch(const QuadrupletSearch&) = delete;
  QuadrupletSearch& operator=(const QuadrupletSearch&) = delete;

  // The search button: starts a whole run (returning when it ends), or, when a run
  // is active, requests its abort and returns at once.
  void Button1Click();
  // Sets the stop flag: idle when no run is active, an abort request during a run.
  void stop();
  bool running() const;
  const SearchProgress& progress() const;

  // Fills the table so that every offset describes the window starting at origin,
  // a multiple of 10.
  void build_prime_table(const mp_int& origin);
  // Counts the table primes dividing each number of the window, then carries the
  // offsets on to the next window.
  void sieben();

  const prime_table_entry* prime_table() const;  // index 0 is entry 1
  const uint8_t* sieve_window() const;           // positions 0..1,000,001

 private:
  void run();
  void scan_window();
  void test_candidate(int32_t position);
  uint32_t table_factor_in_range(int32_t position) const;
  std::string entry_text(uint32_t f);
  std::string elapsed_text() const;
  void refresh_progress();

  SearchFrontEnd& front_end_;

  // Numbers of the run; they hold storage only while a run is active.
  mp_int member_{};     // the member under test
  mp_int divisor_{};    // its small prime f
  mp_int cofactor_{};   // member div f
  mp_int candidate_{};  // the origin of the window being scanned

  std::vector<prime_table_entry> prime_table_;
  std::vector<uint8_t> sieve_window_;
  // Per position, the exclusive-or of the table primes below 32768 that divide it:
  // where exactly one table prime divides a number, this is that prime when it can
  // be a small divisor at all, and 0 when it can't.
  std::vector<uint16_t> small_prime_xor_;
  int32_t table_entries_ = 0;         // filled entries; 0 until a table is built
  int32_t small_prime_entries_ = 0;   // leading entries holding primes below 32768
  int32_t medium_prime_entries_ = 0;  // leading entries holding primes up to 1,000,000
  // Numbers of at most this many bits have fewer than 257 distinct table primes,
  // so their counters are exact (an 8-bit counter wraps at 256).
  int32_t exact_count_bits_ = 0;

  bool stopped_ = true;  // idle, or the abort request of the active run
  bool active_ = false;  // a run is in progress

  // Values of the active run.
  int32_t max_divisor_ = 0;
  int32_t min_divisor_ = 0;
  int32_t wanted_ = 0;
  int64_t frequency_ = 1;
  int64_t start_counter_ = 0;
  bool counts_exact_ = false;  // the current window's counters are not wrapped
  std::string member_texts_[4];
  SearchProgress progress_;
};
