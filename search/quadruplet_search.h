// The almost-prime quadruplet search: its state, the prime offset table, the sieve
// window and the run started by the search button. Free of any GUI toolkit; it
// talks to its front end only through SearchFrontEnd.
#pragma once

#include <cstdint>
#include <memory>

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
  struct State;
  SearchFrontEnd& front_end_;
  std::unique_ptr<State> state_;
};
