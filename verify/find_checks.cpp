// One find's checks, member by member.
#include "verify/find_checks.h"

#include <algorithm>

#include "mp/mp_base.h"
#include "mp/mp_number.h"
#include "numth/bpsw.h"
#include "numth/mp_prime.h"

namespace {

// Tests each member of a find by itself and reports at most one failure for it. check_find calls
// failed_condition for the four members in turn, and that returns at the first condition that
// fails, with the probable-prime test last. The order carries meaning: f must be known as a table
// prime before its 32-bit value is used for the range and for trial division of q. divisor_bounds
// prepares the range that check_find is given.
constexpr int64_t SMALLEST_LARGEST_DIVISOR = 1000;
constexpr int64_t SEARCHED_DIVISOR_LIMIT = 32767;
constexpr int64_t SMALLEST_DIVISOR = 3;
constexpr int32_t COFACTOR_CHECK_LIMIT = 512;  // q has no prime factor from f to here
constexpr size_t DIVISORS_SHOWN = 5;

// The primes up to COFACTOR_CHECK_LIMIT, from the library's generator.
const std::vector<int32_t>& small_primes() {
  // Built on the first call and shared by later ones.
  static const std::vector<int32_t> primes = [] {
    std::vector<int32_t> list;
    prime_sieve sieve{};
    prime_sieve_init(sieve, 2);
    // The limit is inclusive, but 512 is not prime, so the last prime kept is 509.
    for (int32_t p = prime_sieve_next(sieve); p > 1 && p <= COFACTOR_CHECK_LIMIT; p = prime_sieve_next(sieve))
      list.push_back(p);
    prime_sieve_clear(sieve);
    return list;
  }();
  return primes;
}

std::string decimal(const mp_int& a) {
  std::string text;
  mp_decimal(a, text);
  return text;
}

std::string listed(const std::vector<int32_t>& primes) {
  std::string text;
  // Six primes give five and the dots; exactly five give no dots.
  for (size_t i = 0; i < primes.size() && i < DIVISORS_SHOWN; ++i) text += (i ? ", " : "") + std::to_string(primes[i]);
  if (primes.size() > DIVISORS_SHOWN) text += ", ..";
  return text;
}

// The first condition member i of `find` fails, empty when it holds.
std::string failed_condition(const ClaimedFind& find, int i, const TablePrimes& table, const DivisorBounds& divisors) {
  const ClaimedMember& claimed = find.members[static_cast<size_t>(i)];
  const mp_number n(find.members[0].member.c_str());
  const mp_number member(claimed.member.c_str());
  const mp_number f(claimed.f.c_str());
  const mp_number q(claimed.q.c_str());

  if (i == 0) {
    // With n ending in 1 the members end in 1, 3, 7 and 9, so neither 2 nor 5 divides them.
    int32_t last_digit = 0;
    mp_mod_int(n, 10, last_digit);
    if (last_digit != 1) return "n does not end in 1";
  } else {
    mp_number expected;
    // Counted from the find's first member, not the previous one: for n = 11, member 2 must be 17.
    mp_add_d(n, static_cast<mp_digit>(MEMBER_OFFSETS[i]), expected);
    if (mp_cmp(member, expected) != 0) return std::string("the member is not ") + MEMBER_NAMES[i];
  }
  mp_number product;
  mp_mul(f, q, product);
  if (mp_cmp(product, member) != 0) return "f \u00B7 q is not the member";
  if (!table.contains(f)) return "f = " + decimal(f) + " is not a table prime (3, or 7 to 29,005,549)";
  int32_t f_value = 0;
  // The result needs no test: a table prime is at most 29,005,549, which fits 32 bits.
  mp_is_longint(f, f_value);
  if (f_value < divisors.lowest || f_value > divisors.highest)
    return "f = " + std::to_string(f_value) + " lies outside the divisor range " + std::to_string(divisors.lowest) +
           " to " + std::to_string(divisors.highest);
  const std::vector<int32_t> dividing = table.dividing(member);
  // f is a table prime and divides the member by now, so a single divisor can only be f.
  if (dividing.size() != 1)
    return std::to_string(dividing.size()) + " table primes divide the member (" + listed(dividing) + "), not one";
  for (const int32_t p : small_primes()) {
    // p equal to f is still tested, so a square of f fails: 49 with f = 7 leaves q = 7. An f above
    // 512 leaves nothing to test here.
    if (p < f_value) continue;
    int32_t r = 0;
    mp_mod_int(q, p, r);
    if (r == 0) return "q has the prime factor " + std::to_string(p) + " (from f to 512)";
  }
  if (!mp_is_bpsw_prp(q)) return "q is not a Baillie-PSW probable prime";
  return {};
}

}  // namespace

DivisorBounds divisor_bounds(int64_t min_divisor, int64_t max_divisor) {
  DivisorBounds bounds;
  // The largest is settled first because it caps the smallest. For 2000 and 500 the largest
  // becomes 1000, then the smallest drops from 2000 to 1000, so the range is never empty.
  bounds.highest = std::min(std::max(max_divisor, SMALLEST_LARGEST_DIVISOR), SEARCHED_DIVISOR_LIMIT);
  bounds.lowest = std::min(std::max(min_divisor, SMALLEST_DIVISOR), bounds.highest);
  return bounds;
}

std::vector<FailedCheck> check_find(const ClaimedFind& find, const TablePrimes& table, const DivisorBounds& divisors) {
  std::vector<FailedCheck> failed;
  for (int i = 0; i < 4; ++i) {
    std::string condition = failed_condition(find, i, table, divisors);
    if (!condition.empty()) failed.push_back({i, std::move(condition)});
  }
  return failed;
}
