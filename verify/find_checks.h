// The checks of one find against the rule of an almost-prime quadruplet, made with
// the library alone, apart from the search's own code: for each member n, n+2, n+6,
// n+8 that it is that member, that f · q is it, that f is a table prime within the
// run's divisor range, that exactly one table prime divides it, that q has no prime
// factor from f to 512, and that q is a Baillie-PSW probable prime.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "verify/claimed_find.h"
#include "verify/table_primes.h"

// The range of the small divisor f that a run searched, from its --min-divisor and
// --max-divisor by the console's rules: a largest below 1000 acts as 1000 and one
// above 32767 as 32767, a smallest below 3 acts as 3, and a smallest above the
// largest leaves the largest alone.
struct DivisorBounds {
  int64_t lowest = 3;
  int64_t highest = 10000;
};
DivisorBounds divisor_bounds(int64_t min_divisor, int64_t max_divisor);

// A condition a member fails: the member (0..3: n, n+2, n+6, n+8) and what fails.
struct FailedCheck {
  int member = 0;
  std::string condition;
};

// The first condition each member fails, in the members' order; empty when the
// find holds. The texts must be decimal numbers (results_reader.h sees to that).
std::vector<FailedCheck> check_find(const ClaimedFind& find, const TablePrimes& table, const DivisorBounds& divisors);
