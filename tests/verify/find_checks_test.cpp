// The checks of a find: the known quadruplets hold, and members built to fail each
// condition in turn are named with that condition.
#include <gmp.h>
#include <gtest/gtest.h>

#include "tests/support/known_quadruplets.h"
#include "tests/support/mp_gmp.h"
#include "verify/find_checks.h"

namespace {

const TablePrimes& table() {
  static const TablePrimes primes;
  return primes;
}

// The find of the known quadruplet `name`, as its eight lines state it.
ClaimedFind known_find(const std::string& name) {
  const std::vector<std::string> lines = known_quadruplet(name);
  ClaimedFind find;
  for (size_t i = 0; i < 4; ++i) {
    find.members[i].member = lines[2 * i];
    const std::string& factors = lines[2 * i + 1];  // "  = f · q"
    const size_t times = factors.find(" \u00B7 ");
    find.members[i].f = factors.substr(4, times - 4);
    find.members[i].q = factors.substr(times + 4);
  }
  return find;
}

// The member of a find that ends in `digit` (1, 3, 7, 9: n, n+2, n+6, n+8).
int member_ending_in(unsigned long digit) { return digit == 1 ? 0 : digit == 3 ? 1 : digit == 7 ? 2 : 3; }

// A find whose member i is claimed as f * q (by default the member that ends in f *
// q's last digit); the other members, claimed as themselves times 1, fail and are
// not looked at. Returns i.
int find_with_member(mpz_srcptr f, mpz_srcptr q, ClaimedFind& find, int i = -1) {
  Mpz member, n, other;
  mpz_mul(member, f, q);
  if (i < 0) i = member_ending_in(mpz_fdiv_ui(member, 10));
  mpz_sub_ui(n, member, static_cast<unsigned long>(MEMBER_OFFSETS[i]));
  for (int k = 0; k < 4; ++k) {
    mpz_add_ui(other, n, static_cast<unsigned long>(MEMBER_OFFSETS[k]));
    find.members[k] = {mpz_text(other), "1", mpz_text(other)};
  }
  find.members[i] = {mpz_text(member), mpz_text(f), mpz_text(q)};
  return i;
}

// q := the least prime from `from` on for which f * q ends in `digit`.
void prime_cofactor(mpz_srcptr f, unsigned long digit, const char* from, mpz_ptr q) {
  Mpz product;
  mpz_set_str(q, from, 10);
  do {
    mpz_nextprime(q, q);
    mpz_mul(product, f, q);
  } while (mpz_fdiv_ui(product, 10) != digit);
}

}  // namespace

TEST(FindChecks, KnownQuadrupletsHold) {
  for (const char* name : {"default-search", "window-border", "first-above-1e9"}) {
    const ClaimedFind find = known_find(name);
    EXPECT_TRUE(check_find(find, table(), {}).empty()) << name;
  }
}

// One digit changed anywhere in a find is caught, and named at the member it is in.
TEST(FindChecks, OneDigitChangedIsNamedAtItsMember) {
  const ClaimedFind good = known_find("first-above-1e9");
  for (int i = 0; i < 4; ++i) {
    for (std::string ClaimedMember::*field : {&ClaimedMember::member, &ClaimedMember::f, &ClaimedMember::q}) {
      ClaimedFind changed = good;
      std::string& text = changed.members[static_cast<size_t>(i)].*field;
      text[text.size() / 2] = text[text.size() / 2] == '4' ? '5' : '4';
      const std::vector<FailedCheck> failed = check_find(changed, table(), {});
      ASSERT_FALSE(failed.empty()) << i << " " << text;
      EXPECT_EQ(failed.front().member, i) << i << " " << text;
    }
  }
}

// Members built to fail one condition each: f and q with f * q the member, and the
// condition before it met.
TEST(FindChecks, EachConditionIsNamed) {
  const char* const BIG = "100000000000000000000000000000";
  struct Case {
    const char* name;
    unsigned long f;
    unsigned long last_digit;     // of the member f * q
    unsigned long q_times;        // q = this times a prime from BIG on (0: the least prime above the table)
    int member;                   // the member claimed (-1: the one that ends in last_digit)
    DivisorBounds bounds;
    std::string condition;
  };
  const DivisorBounds usual;
  const std::vector<Case> cases = {
      {"n does not end in 1", 7, 3, 1, 0, usual, "n does not end in 1"},
      {"f is 1", 1, 3, 7, -1, usual, "f = 1 is not a table prime (3, or 7 to 29,005,549)"},
      {"f is composite", 49, 3, 1, -1, usual, "f = 49 is not a table prime"},
      {"f above the table", 29005567, 7, 1, -1, usual, "f = 29005567 is not a table prime"},
      {"f above the range", 10007, 7, 1, -1, usual, "f = 10007 lies outside the divisor range 3 to 10000"},
      {"f below the range", 7, 7, 1, -1, divisor_bounds(11, 10000), "f = 7 lies outside the divisor range 11 to 10000"},
      {"two table primes", 3, 9, 7, -1, usual, "2 table primes divide the member (3, 7), not one"},
      {"f twice", 7, 3, 7, -1, usual, "q has the prime factor 7 (from f to 512)"},
      {"q composite", 7, 7, 0, -1, usual, "q is not a Baillie-PSW probable prime"},
  };
  for (const Case& c : cases) {
    Mpz f, multiplier, f_times, prime, q;
    mpz_set_ui(f, c.f);
    if (c.q_times == 0) {
      mpz_nextprime(multiplier, Mpz("29005549"));
    } else {
      mpz_set_ui(multiplier, c.q_times);
    }
    mpz_mul(f_times, f, multiplier);
    prime_cofactor(f_times, c.last_digit, BIG, prime);
    mpz_mul(q, multiplier, prime);
    ClaimedFind find;
    const int i = find_with_member(f, q, find, c.member);
    std::string got;
    for (const FailedCheck& check : check_find(find, table(), c.bounds))
      if (check.member == i) got = check.condition;
    EXPECT_EQ(got.find(c.condition), 0u) << c.name << ": " << got;
  }
}

// A base-2 pseudoprime without small factors passes the search's Fermat test; the
// Baillie-PSW test catches it.
TEST(FindChecks, Base2PseudoprimeCofactorIsCaught) {
  Mpz k("5000000"), q, f;  // the three factors of the Carmichael number above the table's primes
  next_chernick_carmichael(k, q);
  ASSERT_TRUE(gmp_is_psp2(q));
  mpz_set_ui(f, 7);
  ClaimedFind find;
  const int i = find_with_member(f, q, find);
  bool named = false;
  for (const FailedCheck& check : check_find(find, table(), {}))
    named |= check.member == i && check.condition == "q is not a Baillie-PSW probable prime";
  EXPECT_TRUE(named);
}

TEST(FindChecks, DivisorBoundsFollowTheConsolesRules) {
  struct Case {
    int64_t min, max, lowest, highest;
  };
  for (const Case& c : std::vector<Case>{{3, 10000, 3, 10000},
                                         {1, 500, 3, 1000},
                                         {-5, 10000000, 3, 32767},
                                         {20000, 10007, 10007, 10007},
                                         {40000, 100000, 32767, 32767}}) {
    const DivisorBounds b = divisor_bounds(c.min, c.max);
    EXPECT_EQ(b.lowest, c.lowest) << c.min << " " << c.max;
    EXPECT_EQ(b.highest, c.highest) << c.min << " " << c.max;
  }
}
