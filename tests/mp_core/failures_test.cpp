// Every misuse of the core routines raises its class with its exact message.
#include "tests/mp_core/core_support.h"

namespace {

struct Failure {
  const char* what;
  // The rows create their own numbers inside the call, so a number left half changed by one
  // failure cannot disturb the next row.
  std::function<void()> run;
  // type_info objects cannot be copied and last until the program ends, so a reference is both
  // necessary and sufficient.
  const std::type_info& cls;
  const char* message;
};

TEST(Failures, ClassAndMessage) {
  // The message names the routine that detects the fault, which need not be the one called:
  // mp_set_int reports mp_set, mp_mod_int reports s_mp_mod_int, and mp_set_pow2 reports mp_setbit.
  // MP_MAXBIT itself passes the range checks, but the array it needs is over the digit limit, so
  // mp_setbit and mp_shl then fail inside mp_grow with MPXMaxDigits. The INT32_MAX rows make sure
  // that rounding or adding to the count does not wrap around and slip under the limit.
  const Failure table[] = {
      {"mp_init_prim above the limit", [] { mp_int a{}; mp_init_prim(a, MP_MAXDIGITS + 1); },
       typeid(MPXMaxDigits), "mp_init_prim"},
      {"mp_init_prim rounding above the limit", [] { mp_int a{}; mp_init_prim(a, INT32_MAX); },
       typeid(MPXMaxDigits), "mp_init_prim"},
      {"mp_init_size", [] { mp_int a{}; mp_init_size(a, MP_MAXDIGITS + 1); }, typeid(MPXMaxDigits),
       "mp_init_size"},
      // A negative digit count rounds to an array of no digits, which cannot be had.
      {"mp_init_prim of -1 digits", [] { mp_int a{}; mp_init_prim(a, -1); }, typeid(MPXMemory),
       "mp_init_prim: alloc"},
      {"mp_init_size of -16 digits", [] { mp_int a{}; mp_init_size(a, -16); }, typeid(MPXMemory),
       "mp_init_prim: alloc"},
      {"mp_init_size2 of INT32_MIN digits", [] { mp_int a{}, b{}; mp_init_size2(a, b, INT32_MIN); },
       typeid(MPXMemory), "mp_init_prim: alloc"},
      {"mp_init_size2", [] { mp_int a{}, b{}; mp_init_size2(a, b, MP_MAXDIGITS + 1); },
       typeid(MPXMaxDigits), "mp_init_size2"},
      {"mp_grow", [] { mp_number a; mp_grow(a, MP_MAXDIGITS + 1); }, typeid(MPXMaxDigits), "mp_grow"},
      {"mp_grow by INT32_MAX", [] { mp_number a; mp_grow(a, INT32_MAX); }, typeid(MPXMaxDigits), "mp_grow"},
      {"mp_set into a released record", [] { mp_number a; mp_clear(a); mp_set(a, 5); }, typeid(MPXNotInit),
       "mp_set"},
      {"mp_set_int into a released record", [] { mp_number a; mp_clear(a); mp_set_int(a, -5); },
       typeid(MPXNotInit), "mp_set"},
      {"s_mp_div_d", [] { mp_digit r; mp_number q; s_mp_div_d(N(7), 0, &q, r); }, typeid(MPXRange),
       "s_mp_div_d: b=0"},
      {"s_mp_div_d without quotient", [] { mp_digit r; s_mp_div_d(N(0), 0, nullptr, r); },
       typeid(MPXRange), "s_mp_div_d: b=0"},
      {"s_mp_mod_int", [] { int32_t r; s_mp_mod_int(N(7), 0, r); }, typeid(MPXRange),
       "s_mp_mod_int: b=0"},
      {"mp_mod_int", [] { int32_t r; mp_mod_int(N(pow2(100)), 0, r); }, typeid(MPXRange),
       "s_mp_mod_int: b=0"},
      {"mp_lshd", [] { N a(5); mp_lshd(a, MP_MAXDIGITS); }, typeid(MPXMaxDigits), "mp_lshd"},
      {"mp_lshd2", [] { mp_number b; mp_lshd2(N(5), b, MP_MAXDIGITS); }, typeid(MPXMaxDigits), "mp_lshd2"},
      {"mp_lshd by INT32_MAX", [] { N a(5); mp_lshd(a, INT32_MAX); }, typeid(MPXMaxDigits), "mp_lshd"},
      {"mp_lshd2 by INT32_MAX", [] { mp_number b; mp_lshd2(N(5), b, INT32_MAX); }, typeid(MPXMaxDigits),
       "mp_lshd2"},
      {"mp_setbit below 0", [] { mp_number a; mp_setbit(a, -1); }, typeid(MPXRange),
       "mp_setbit: (n<0) or (n>MP_MAXBIT)"},
      {"mp_setbit above MP_MAXBIT", [] { mp_number a; mp_setbit(a, MP_MAXBIT + 1); }, typeid(MPXRange),
       "mp_setbit: (n<0) or (n>MP_MAXBIT)"},
      {"mp_setbit at MP_MAXBIT", [] { mp_number a; mp_setbit(a, MP_MAXBIT); }, typeid(MPXMaxDigits),
       "mp_grow"},
      {"mp_set_pow2 above MP_MAXBIT", [] { N a(9); mp_set_pow2(a, MP_MAXBIT + 1); }, typeid(MPXRange),
       "mp_setbit: (n<0) or (n>MP_MAXBIT)"},
      {"mp_shl above MP_MAXBIT", [] { mp_number z; mp_shl(N(1), MP_MAXBIT + 1, z); }, typeid(MPXRange),
       "mp_shl: b>MP_MAXBIT"},
      {"mp_shl at MP_MAXBIT", [] { mp_number z; mp_shl(N(1), MP_MAXBIT, z); }, typeid(MPXMaxDigits),
       "mp_grow"},
  };
  // A row that fails is reported by name and the loop goes on to the next.
  for (const Failure& f : table) EXPECT_TRUE(raises(f.run, f.cls, f.message)) << f.what;
}

// Where a failure leaves its numbers.
TEST(Failures, WhatSurvives) {
  {  // mp_set_pow2 has zeroed its number before the range check fails
    // The start value is nonzero, so the zero found afterwards can come only from mp_set_pow2.
    N a(9);
    EXPECT_THROW(mp_set_pow2(a, -1), MPXRange);
    EXPECT_TRUE(same_value(a, Big(0)));
  }
  {  // mp_shl leaves the copy of a in z
    mp_number z;
    // The copy into z comes before the range check, so z holds -77 with its sign although the
    // shift failed.
    EXPECT_THROW(mp_shl(N(-77), MP_MAXBIT + 1, z), MPXRange);
    EXPECT_TRUE(same_value(z, Big(-77)));
  }
  {  // mp_lshd, mp_lshd2, mp_grow and the division by zero change nothing
    // 2^40 + 3 takes two digits, so shifting by MP_MAXDIGITS - 1 needs MP_MAXDIGITS + 1 digits,
    // exactly one too many. The two snapshots cover all the failing calls in this block.
    N a(pow2(40, 3)), b(-6);
    Snapshot sa(a), sb(b);
    EXPECT_THROW(mp_lshd(a, MP_MAXDIGITS - 1), MPXMaxDigits);
    EXPECT_THROW(mp_lshd2(a, b, MP_MAXDIGITS - 1), MPXMaxDigits);
    EXPECT_THROW(mp_grow(a, MP_MAXDIGITS + 1), MPXMaxDigits);
    // The remainder variables must keep their values too, because the zero divisor is refused
    // before any output is written.
    mp_digit r = 12345;
    EXPECT_THROW(s_mp_div_d(a, 0, &b, r), MPXRange);
    EXPECT_EQ(r, 12345u);
    int32_t ri = 12345;
    EXPECT_THROW(mp_mod_int(a, 0, ri), MPXRange);
    EXPECT_EQ(ri, 12345);
    EXPECT_TRUE(unchanged(a, sa));
    EXPECT_TRUE(unchanged(b, sb));
  }
  {  // a refused negative digit count leaves no array, so releasing is harmless
    for (int32_t n : {-1, -17, INT32_MIN}) {
      // The stale pointer refers to the loop variable, not to an allocated array. If mp_init_size
      // left it in place, mp_clear would try to free a stack address. The record must therefore be
      // reset even though the allocation fails.
      mp_int a{reinterpret_cast<mp_digit*>(&n), 7, 3, 1, MP_MAGIC};  // leftovers of an earlier use
      EXPECT_THROW(mp_init_size(a, n), MPXMemory) << n;
      EXPECT_EQ(a.pdigits, nullptr) << n;
      mp_clear(a);
    }
  }
  {  // a zero shifts by any amount without a range error; mp_shr never raises
    mp_number z;
    // Zero is recognised before the range check, so the same amount that fails for other values is
    // accepted here.
    mp_shl(N(0), MP_MAXBIT + 1, z);
    EXPECT_TRUE(same_value(z, Big(0)));
    // Right shifts work on the magnitude: -5 shifted beyond its length becomes 0, not -1 as
    // rounding down would give.
    mp_shr(N(-5), MP_MAXBIT + 1, z);
    EXPECT_TRUE(same_value(z, Big(0)));
    EXPECT_FALSE(mp_isbit(N(-5), MP_MAXBIT + 1));
  }
}

TEST(Failures, SubtractionAssertion) {
  mp_number z;
  // The exception is caught by hand because EXPECT_THROW would not let the text be compared. An
  // exception of another type escapes and fails the test.
  try {
    // The precondition concerns magnitudes, so 3 and -5 violate it because 3 < 5, although 3 is
    // the larger signed value.
    s_mp_sub(N(3), N(-5), z);
    ADD_FAILURE() << "no assertion";
  } catch (const MPAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "|a| >= |b| in s_mp_sub (mp_add)");
  }
}

}  // namespace
