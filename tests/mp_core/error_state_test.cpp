// While mp_error is set, routines return at once: numbers stay exactly as they were
// and functions give their fixed results. Releasing and the word helpers still work.
#include "tests/mp_core/core_support.h"

namespace {

class ErrorStateTest : public ::testing::Test {
 protected:
  // a: 3 digits, negative; b: 7 digits; c: one digit; d: zero.
  ErrorStateTest() : a(-pow2(70, 5)), b(pow2(200, 1234567)), c(9), d(0) {}
  // The numbers differ in length and sign, so a copy, an exchange or a stored result shows up in
  // the snapshots. They are built before an ErrorState exists, since setting them under an error
  // could not be relied on.
  N a, b, c, d;
};

TEST_F(ErrorStateTest, ProceduresChangeNothing) {
  // The rows act on live numbers even where the routine initialises. If mp_init did not return
  // early, it would give a a new array, and the comparison with the snapshot would show that. The
  // numbers stay valid from row to row only because nothing changes.
  struct Row {
    const char* what;
    std::function<void(mp_int&, mp_int&, mp_int&, mp_int&)> run;
  } rows[] = {
      {"mp_init_prim", [](mp_int& a, mp_int&, mp_int&, mp_int&) { mp_init_prim(a, 0); }},
      {"mp_init", [](mp_int& a, mp_int&, mp_int&, mp_int&) { mp_init(a); }},
      {"mp_init_size", [](mp_int& a, mp_int&, mp_int&, mp_int&) { mp_init_size(a, 40); }},
      {"mp_init_size2", [](mp_int& a, mp_int& b, mp_int&, mp_int&) { mp_init_size2(a, b, 40); }},
      {"mp_init2", [](mp_int& a, mp_int& b, mp_int&, mp_int&) { mp_init2(a, b); }},
      {"mp_init4", [](mp_int& a, mp_int& b, mp_int& c, mp_int& d) { mp_init4(a, b, c, d); }},
      {"mp_init_multi_p", [](mp_int& a, mp_int& b, mp_int& c, mp_int&) { mp_init_multi_p({&a, &b, &c}); }},
      {"mp_init_multi", [](mp_int& a, mp_int&, mp_int&, mp_int&) { mp_init_multi(std::span<mp_int>(&a, 1)); }},
      {"mp_init_copy", [](mp_int& a, mp_int& b, mp_int&, mp_int&) { mp_init_copy(a, b); }},
      {"mp_grow", [](mp_int& a, mp_int&, mp_int&, mp_int&) { mp_grow(a, 1000); }},
      {"mp_zero", [](mp_int& a, mp_int&, mp_int&, mp_int&) { mp_zero(a); }},
      {"mp_set", [](mp_int& a, mp_int&, mp_int&, mp_int&) { mp_set(a, 5); }},
      {"mp_set_int", [](mp_int& a, mp_int&, mp_int&, mp_int&) { mp_set_int(a, INT32_MIN); }},
      {"mp_copy", [](mp_int& a, mp_int& b, mp_int&, mp_int&) { mp_copy(b, a); }},
      {"mp_exch", [](mp_int& a, mp_int& b, mp_int&, mp_int&) { mp_exch(a, b); }},
      {"mp_abs", [](mp_int& a, mp_int&, mp_int& c, mp_int&) { mp_abs(a, c); }},
      {"s_mp_add", [](mp_int& a, mp_int& b, mp_int& c, mp_int&) { s_mp_add(a, b, c); }},
      {"s_mp_sub", [](mp_int& a, mp_int& b, mp_int& c, mp_int&) { s_mp_sub(b, a, c); }},
      {"mp_add", [](mp_int& a, mp_int& b, mp_int& c, mp_int&) { mp_add(a, b, c); }},
      {"mp_sub", [](mp_int& a, mp_int& b, mp_int&, mp_int&) { mp_sub(a, b, a); }},
      {"s_mp_add_d", [](mp_int& a, mp_int&, mp_int& c, mp_int&) { s_mp_add_d(a, 5, c); }},
      {"mp_add_d", [](mp_int& a, mp_int&, mp_int& c, mp_int&) { mp_add_d(a, 5, c); }},
      {"mp_sub_d", [](mp_int& a, mp_int&, mp_int& c, mp_int&) { mp_sub_d(a, 5, c); }},
      {"mp_inc", [](mp_int& a, mp_int&, mp_int&, mp_int&) { mp_inc(a); }},
      {"mp_dec", [](mp_int&, mp_int&, mp_int& c, mp_int&) { mp_dec(c); }},
      {"mp_mul_d", [](mp_int& a, mp_int&, mp_int& c, mp_int&) { mp_mul_d(a, 3, c); }},
      {"mp_mod_2k", [](mp_int& a, mp_int&, mp_int& c, mp_int&) { mp_mod_2k(a, 100, c); }},
      {"mp_lshd", [](mp_int& a, mp_int&, mp_int&, mp_int&) { mp_lshd(a, 2); }},
      {"mp_lshd2", [](mp_int& a, mp_int&, mp_int& c, mp_int&) { mp_lshd2(a, c, 2); }},
      {"mp_rshd", [](mp_int&, mp_int& b, mp_int&, mp_int&) { mp_rshd(b, 1); }},
      {"mp_shl", [](mp_int& a, mp_int&, mp_int& c, mp_int&) { mp_shl(a, 5, c); }},
      {"mp_shr", [](mp_int& a, mp_int&, mp_int& c, mp_int&) { mp_shr(a, 5, c); }},
      {"mp_mul_2", [](mp_int& a, mp_int&, mp_int&, mp_int&) { mp_mul_2(a); }},
      {"mp_shl1", [](mp_int& a, mp_int&, mp_int& c, mp_int&) { mp_shl1(a, c); }},
      {"mp_div_2", [](mp_int& a, mp_int&, mp_int&, mp_int&) { mp_div_2(a); }},
      {"mp_div_2k", [](mp_int& a, mp_int&, mp_int& c, mp_int& d) { mp_div_2k(a, 5, c, &d); }},
      {"s_mp_mod_2k", [](mp_int& a, mp_int&, mp_int& c, mp_int&) { s_mp_mod_2k(a, 5, c); }},
      {"mp_setbit", [](mp_int& a, mp_int&, mp_int&, mp_int&) { mp_setbit(a, 1000); }},
      {"mp_set_pow2", [](mp_int& a, mp_int&, mp_int&, mp_int&) { mp_set_pow2(a, 7); }},
  };
  for (const Row& r : rows) {
    // The snapshots are taken outside the inner block, and the error state ends with that block.
    // Preparation and comparison therefore run in the normal state, and only the routine under
    // test sees the error.
    Snapshot sa(a), sb(b), sc(c), sd(d);
    {
      ErrorState error;
      r.run(a, b, c, d);
    }
    EXPECT_TRUE(unchanged(a, sa)) << r.what << ": a";
    EXPECT_TRUE(unchanged(b, sb)) << r.what << ": b";
    EXPECT_TRUE(unchanged(c, sc)) << r.what << ": c";
    EXPECT_TRUE(unchanged(d, sd)) << r.what << ": d";
  }
}

TEST_F(ErrorStateTest, FunctionResultsAndIntegerOutputs) {
  // This number must exist before the error state begins, so that it truly holds 1 when mp_is1
  // denies it below.
  N one(1);
  ErrorState error;
  // The arguments are picked so that the true answer differs from the fixed one each time. For
  // instance c equals 9, yet mp_cmp_d reports -1, and zero is even, yet mp_iseven says false. A
  // routine that ignored mp_error would fail here.
  EXPECT_EQ(mp_cmp(a, b), 0);
  EXPECT_EQ(mp_cmp_mag(a, b), 0);
  EXPECT_EQ(mp_cmp_d(c, 9), -1);
  EXPECT_FALSE(mp_is_ge(b, a));
  EXPECT_FALSE(mp_iseven(d));
  EXPECT_FALSE(mp_is1(one));
  EXPECT_FALSE(mp_isbit(c, 0));
  EXPECT_EQ(mp_bitsize(b), 0);
  EXPECT_EQ(mp_get_int(c), 0);

  // 4711 cannot be a remainder modulo 7, so a write to r would be noticed.
  int32_t r = 4711;
  mp_mod_int(b, 7, r);
  s_mp_mod_int(b, 7, r);
  mp_mod_int(b, 0, r);  // returns before looking at the modulus
  EXPECT_EQ(r, 4711);

  // s_mp_div_d checks its divisor and takes its shortcuts before it looks at the error state.
  Snapshot sc(c);
  EXPECT_TRUE(raises([&] { mp_digit q0; s_mp_div_d(b, 0, &c, q0); }, typeid(MPXRange), "s_mp_div_d: b=0"));
  mp_digit rd = 4711;
  // Division by 1 sets the remainder to 0 by a shortcut, while the quotient in c must still stay
  // as it was, which the last check of the test confirms.
  s_mp_div_d(b, 1, &c, rd);
  EXPECT_EQ(rd, 0u);
  rd = 4711;
  // The dividend is zero here, another shortcut that writes the remainder.
  s_mp_div_d(d, 7, &c, rd);
  EXPECT_EQ(rd, 0u);
  // For a power of two the remainder is the low bits of b. 2^200 is a multiple of 8, so 1234567
  // mod 8 = 7 remains.
  s_mp_div_d(b, 8, &c, rd);
  EXPECT_EQ(rd, 1234567u % 8);
  rd = 4711;
  // No shortcut fits the divisor 7, so this call reaches the error check and leaves rd alone.
  s_mp_div_d(b, 7, &c, rd);
  EXPECT_EQ(rd, 4711u);
  EXPECT_TRUE(unchanged(c, sc));
}

TEST_F(ErrorStateTest, ReleaseAndHelpersStillWork) {
  ErrorState error;
  int32_t v = 0;
  // This function answers from the record itself and does not consult mp_error, unlike mp_get_int,
  // which gives 0 for the same number.
  EXPECT_TRUE(mp_is_longint(c, v));
  EXPECT_EQ(v, 9);
  EXPECT_EQ(bitsize32(5), 3);
  int32_t k = 0;
  EXPECT_TRUE(is_pow2_32(64, k));
  EXPECT_EQ(k, 6);
  void* p = mp_getmem(16);
  EXPECT_NE(p, nullptr);
  // mp_freemem also sets the caller's pointer to null, so p cannot be used or released again by
  // mistake.
  mp_freemem(p, 16);
  EXPECT_EQ(p, nullptr);
  // Release has to work under an error, or numbers created before it would leak.
  mp_clear(b);
  EXPECT_EQ(b.n.v.pdigits, nullptr);
  EXPECT_EQ(b.n.v.magic, 0);
}

}  // namespace
