// A find and the counters of a search's work as JSON: what a cluster worker
// reports and what a checkpoint keeps of the windows a run finished ahead. A
// reader gets its JSON from another process or from a file: it checks everything
// that can be checked without the run, and refuses with FoundJsonError what no
// writer could have written.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "search/found_quadruplet.h"
#include "search/search_counts.h"

// A find or counters that cannot be used: the text says which and why.
class FoundJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A run's windows lie below this: their origins, window * 1,000,000 past the run's,
// stay within 63 bits.
constexpr int64_t WINDOW_LIMIT = int64_t{1} << 43;

// out := the value, when it is an integer from 0 to INT64_MAX; false for anything
// else (a fraction or a larger value is damage, never rounded or wrapped).
bool read_count(const nlohmann::json& value, int64_t& out);
// The value of `key` in `object` as such an integer; false when it is missing or
// anything else.
bool read_count(const nlohmann::json& object, const char* key, int64_t& out);

nlohmann::json to_json(const FoundQuadruplet& quadruplet);
// The find, which must be one the member test could have made: a window from 0 on
// below WINDOW_LIMIT, four members n, n+2, n+6, n+8 (n ending in 1), each in
// decimal with a prime f from 3 to 32767 and q = member / f exactly, and the work
// of its window up to it, which holds it (counts_add_up, a hit tested and its four
// Fermat tests passed).
FoundQuadruplet quadruplet_from_json(const nlohmann::json& find);
nlohmann::json to_json(const SearchCounts& counts);
// The five counters, each an integer from 0 on, that add up (counts_add_up).
SearchCounts counts_from_json(const nlohmann::json& counts);
// Whether the counters could be the work of whole member tests: hits left at most
// the hits, hits tested at most those left, one to four Fermat tests a hit tested,
// passes at most the tests, and at most one test a hit tested that did not pass.
bool counts_add_up(const SearchCounts& counts);

// Whether decimal a is below decimal b (both without sign or leading zero).
bool decimal_below(const std::string& a, const std::string& b);
