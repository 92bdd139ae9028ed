// Routines that must make do with the arrays they are given: with the heap refusing
// after a fixed number of allocations they still succeed and give the right value.
#include "tests/mp_core/core_support.h"

namespace {

// Each row prepares its numbers and the value expected from GMP, runs the routine under the limit
// and compares once the limit has ended. The allowance is an upper bound: a routine that allocates
// less passes too.
TEST(AllocationBudget, RoutinesWithinTheirBudget) {
  // x has 2001 bits, which take 65 digits of 31 bits; y has 1000 bits, or 33 digits. As their
  // signs differ, mp_add has to subtract magnitudes and mp_sub has to add them.
  const Big x = -pow2(2000, 12345), y = pow2(1000, -1);
  struct Row {
    const char* what;
    int64_t allowed;
    std::function<void(const mp_int&, const mp_int&, mp_int&)> run;
    // Takes its arguments in the order of mpz_add, so mpz_add and mpz_sub can stand in the table
    // without a wrapper.
    std::function<void(mpz_ptr, mpz_srcptr, mpz_srcptr)> want;
  } rows[] = {
      {"mp_add", 0, [](const mp_int& a, const mp_int& b, mp_int& z) { mp_add(a, b, z); }, mpz_add},
      {"mp_sub", 0, [](const mp_int& a, const mp_int& b, mp_int& z) { mp_sub(a, b, z); }, mpz_sub},
      {"mp_add_d of a negative number", 0, [](const mp_int& a, const mp_int&, mp_int& z) { mp_add_d(a, 7, z); },
       [](mpz_ptr r, mpz_srcptr a, mpz_srcptr) { mpz_add_ui(r, a, 7); }},
      {"mp_sub_d of a negative number", 0, [](const mp_int& a, const mp_int&, mp_int& z) { mp_sub_d(a, 7, z); },
       [](mpz_ptr r, mpz_srcptr a, mpz_srcptr) { mpz_sub_ui(r, a, 7); }},
      {"mp_mul_d", 0, [](const mp_int& a, const mp_int&, mp_int& z) { mp_mul_d(a, 12345, z); },
       [](mpz_ptr r, mpz_srcptr a, mpz_srcptr) { mpz_mul_ui(r, a, 12345); }},
      {"s_mp_div_d by a power of two", 0,
       [](const mp_int& a, const mp_int&, mp_int& z) { mp_digit r; s_mp_div_d(a, 1 << 17, &z, r); },
       [](mpz_ptr r, mpz_srcptr a, mpz_srcptr) { mpz_tdiv_q_2exp(r, a, 17); }},
      {"s_mp_div_d by 1", 0, [](const mp_int& a, const mp_int&, mp_int& z) { mp_digit r; s_mp_div_d(a, 1, &z, r); },
       [](mpz_ptr r, mpz_srcptr a, mpz_srcptr) { mpz_set(r, a); }},
      {"s_mp_div_d, one temporary", 1,
       [](const mp_int& a, const mp_int&, mp_int& z) { mp_digit r; s_mp_div_d(a, 10, &z, r); },
       [](mpz_ptr r, mpz_srcptr a, mpz_srcptr) { mpz_tdiv_q_ui(r, a, 10); }},
      {"mp_mod_2k of a non-negative number", 0,
       [](const mp_int&, const mp_int& b, mp_int& z) { mp_mod_2k(b, 500, z); },
       [](mpz_ptr r, mpz_srcptr, mpz_srcptr b) { mpz_fdiv_r_2exp(r, b, 500); }},
      {"mp_shl grows its output once", 1, [](const mp_int& a, const mp_int&, mp_int& z) { mp_shl(a, 20000, z); },
       [](mpz_ptr r, mpz_srcptr a, mpz_srcptr) { mpz_mul_2exp(r, a, 20000); }},
      {"mp_shr", 0, [](const mp_int& a, const mp_int&, mp_int& z) { mp_shr(a, 100, z); },
       [](mpz_ptr r, mpz_srcptr a, mpz_srcptr) { mpz_tdiv_q_2exp(r, a, 100); }},
      {"mp_div_2k, one temporary", 1,
       [](const mp_int& a, const mp_int&, mp_int& z) { mp_div_2k(a, 100, z, nullptr); },
       [](mpz_ptr r, mpz_srcptr a, mpz_srcptr) { mpz_tdiv_q_2exp(r, a, 100); }},
      {"s_mp_mod_2k", 0, [](const mp_int& a, const mp_int&, mp_int& z) { s_mp_mod_2k(a, 100, z); },
       [](mpz_ptr r, mpz_srcptr a, mpz_srcptr) { mpz_tdiv_r_2exp(r, a, 100); }},
      {"mp_lshd2", 0, [](const mp_int&, const mp_int& b, mp_int& z) { mp_lshd2(b, z, 30); },
       [](mpz_ptr r, mpz_srcptr, mpz_srcptr b) { mpz_mul_2exp(r, b, 31 * 30); }},
      {"mp_shl1", 0, [](const mp_int& a, const mp_int&, mp_int& z) { mp_shl1(a, z); },
       [](mpz_ptr r, mpz_srcptr a, mpz_srcptr) { mpz_mul_2exp(r, a, 1); }},
  };
  for (const Row& r : rows) {
    N a(x), b(y);
    mp_number z;
    // The other results need at most 65 digits. x shifted left by 20000 bits has 22001 bits, or
    // 710 digits, so that row must grow z and is allowed one allocation.
    mp_grow(z, 100);  // room for every result except that of the long shift
    Big want;
    r.want(want.get(), x, y);
    {
      // a, b and z are built before this point, because their own allocations would use up the
      // allowance. The block ends the limit before the comparison.
      AllocLimit limit(r.allowed);
      EXPECT_NO_THROW(r.run(a, b, z)) << r.what;
    }
    EXPECT_TRUE(same_value(z, want)) << r.what;
  }
}

// Work in place that has room needs no allocation at all.
TEST(AllocationBudget, InPlaceWithRoom) {
  // The rows are chosen so that no result needs more digits than its start value. Doubling 2^494 +
  // 1 moves the top bit to 495, the last of the 496 bits in 16 digits. mp_setbit works on the
  // magnitude, so setting bit 1000 of -2^3000 gives -(2^3000 + 2^1000), which GMP reaches by
  // subtracting.
  struct Row {
    const char* what;
    Big value;
    std::function<void(mp_int&)> run;
    std::function<void(mpz_ptr)> want;
  } rows[] = {
      {"mp_inc", -pow2(3000), [](mp_int& a) { mp_inc(a); }, [](mpz_ptr r) { mpz_add_ui(r, r, 1); }},
      {"mp_dec", pow2(3000), [](mp_int& a) { mp_dec(a); }, [](mpz_ptr r) { mpz_sub_ui(r, r, 1); }},
      {"mp_rshd", pow2(3000, 5), [](mp_int& a) { mp_rshd(a, 3); }, [](mpz_ptr r) { mpz_tdiv_q_2exp(r, r, 93); }},
      {"mp_div_2", -pow2(3000, 5), [](mp_int& a) { mp_div_2(a); }, [](mpz_ptr r) { mpz_tdiv_q_2exp(r, r, 1); }},
      // A full 16-digit array whose top digit has bit 30 clear doubles without growing.
      {"mp_mul_2 of a full array", pow2(31 * 15 + 29, 1), [](mp_int& a) { mp_mul_2(a); },
       [](mpz_ptr r) { mpz_mul_2exp(r, r, 1); }},
      {"mp_setbit inside the number", -pow2(3000), [](mp_int& a) { mp_setbit(a, 1000); },
       [](mpz_ptr r) { mpz_sub(r, r, pow2(1000)); }},
  };
  for (const Row& r : rows) {
    N a(r.value);
    // Starts from the same value as a, since the row's GMP step changes its argument in place.
    Big want(r.value);
    r.want(want.get());
    {
      // Nothing may be allocated from here to the end of the block, so a routine that makes a
      // temporary or grows its array raises an exception and fails its row.
      AllocLimit limit(0);
      EXPECT_NO_THROW(r.run(a)) << r.what;
    }
    EXPECT_TRUE(same_value(a, want)) << r.what;
  }
}

}  // namespace
