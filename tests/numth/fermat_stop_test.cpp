// The Fermat test with a stop hook: mp_is_psp2's answers whatever the hook sees, a
// stop at the k-th call of the hook, and as many calls as the design gives for the
// size (counted, never timed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numth/interruptible_fermat.h"
#include "numth/mp_numth.h"
#include "tests/support/gmp_oracle.h"
#include "tests/support/test_data.h"

namespace {

// The test of n with a hook that answers true until its `stop_at`-th call (0: never
// false); `calls` counts the calls.
struct CountingPoll {
  int stop_at = 0;
  int calls = 0;
  mp_fermat_outcome test(const mp_int& n) {
    return mp_fermat_test(n, [this] { return ++calls != stop_at; });
  }
};

// Calls of the hook in a test that runs to its end: one after every
// mp_fermat_squarings_per_poll squarings, of which there are bits - 1, none after the last.
int designed_polls(mpz_srcptr q) {
  const int bits = static_cast<int>(mpz_sizeinbase(q, 2));
  mp_number n;
  from_mpz(q, n);
  return (bits - 2) / mp_fermat_squarings_per_poll(n.v.used);
}

mp_fermat_outcome expected_outcome(const mp_int& n) {
  return mp_is_psp2(n) ? mp_fermat_outcome::passes : mp_fermat_outcome::fails;
}

// A random odd number of exactly `bits` bits.
void odd_number(Operands& ops, Mpz& q, unsigned long bits) {
  ops.exact_bits(q, bits);
  mpz_setbit(q, 0);
}

// The Mersenne number 2^p - 1.
void mersenne(Mpz& q, unsigned long p) {
  mpz_set_ui(q, 0);
  mpz_setbit(q, p);
  mpz_sub_ui(q, q, 1);
}

}  // namespace

// Known answers, Mersenne primes and random odd numbers of many lengths: the outcome is
// mp_is_psp2's, with a hook that never stops the test and without one.
TEST(FermatStop, AnswersAreThoseOfMpIsPsp2) {
  std::vector<std::string> numbers;
  for (const std::vector<std::string>& c : read_test_data("psp2_known.txt")) numbers.push_back(c[0]);
  Operands ops(17);
  Mpz q;
  for (unsigned long bits : {3ul, 64ul, 330ul, 1000ul, 2000ul, 5000ul}) {
    odd_number(ops, q, bits);
    numbers.push_back(mpz_text(q));
  }
  for (unsigned long p : {1279ul, 4423ul}) {
    mersenne(q, p);
    numbers.push_back(mpz_text(q));
  }
  for (const std::string& text : numbers) {
    const Mpz z(text.c_str());
    mp_number n;
    from_mpz(z, n);
    CountingPoll poll;
    EXPECT_EQ(poll.test(n), expected_outcome(n)) << text;
    EXPECT_EQ(poll.calls, mpz_odd_p(z.v) && mpz_cmp_ui(z.v, 3) >= 0 ? designed_polls(z) : 0) << text;
    EXPECT_EQ(mp_fermat_test(n, {}), expected_outcome(n)) << text;
  }
}

// A hook that answers false at its k-th call stops the test there, for a prime and
// for a composite; one call beyond the last leaves the answer alone.
TEST(FermatStop, StopsAtTheKthCall) {
  Operands ops(19);
  Mpz composite, prime;
  odd_number(ops, composite, 5000);
  mersenne(prime, 4423);
  for (const Mpz* z : {&composite, &prime}) {
    mp_number n;
    from_mpz(*z, n);
    const int polls = designed_polls(*z);
    ASSERT_GT(polls, 10);
    for (int k : {1, 2, polls / 2, polls}) {
      CountingPoll poll{k};
      EXPECT_EQ(poll.test(n), mp_fermat_outcome::stopped) << k;
      EXPECT_EQ(poll.calls, k);
    }
    CountingPoll beyond{polls + 1};
    EXPECT_EQ(beyond.test(n), expected_outcome(n));
    EXPECT_EQ(beyond.calls, polls);
  }
}

// The hook is called after a fixed amount of work: never for short numbers, and
// more often per squaring as the squarings grow dearer.
TEST(FermatStop, CallsGrowWithTheSize) {
  Operands ops(23);
  Mpz q;
  std::vector<int> calls;
  for (unsigned long bits : {330ul, 1000ul, 2500ul, 5000ul, 10000ul}) {
    odd_number(ops, q, bits);
    mp_number n;
    from_mpz(q, n);
    CountingPoll poll;
    poll.test(n);
    EXPECT_EQ(poll.calls, designed_polls(q)) << bits;
    calls.push_back(poll.calls);
  }
  EXPECT_EQ(calls[0], 0);
  EXPECT_EQ(calls[1], 0);
  EXPECT_LT(calls[2], calls[3]);
  EXPECT_LT(calls[3], calls[4]);
  EXPECT_GT(calls[4], 100);
  // A squaring of 10^5 digits is more work than one call's worth: a call after each.
  EXPECT_EQ(mp_fermat_squarings_per_poll(100000), 1);
  EXPECT_GT(mp_fermat_squarings_per_poll(10), 1000);
}
