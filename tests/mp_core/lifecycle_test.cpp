// Creation, growth and release of numbers; assignment and read-back.
#include <array>

#include "tests/mp_core/core_support.h"

namespace {

// A fresh zero with an array of `alloc` zero digits.
::testing::AssertionResult fresh_zero(const mp_int& a, int32_t alloc) {
  // The array is checked first because a zero without one would otherwise count as fresh.
  if (!a.pdigits) return ::testing::AssertionFailure() << "no array";
  if (a.alloc != alloc) return ::testing::AssertionFailure() << "alloc " << a.alloc << ", expected " << alloc;
  return same_value(a, Big(0));
}

// This is the state mp_clear must leave. It equals that of a value-initialised mp_int, so a
// released record can be treated like one never used.
bool all_fields_zero(const mp_int& a) {
  return !a.pdigits && a.alloc == 0 && a.used == 0 && a.sign == 0 && a.magic == 0;
}

TEST(Lifecycle, InitSizes) {
  // A new array is rounded up to a multiple of 16 digits, with 16 as the minimum: 0 gives 16, 17
  // gives 32 and 33 gives 48. The largest permitted count is not enlarged.
  struct Row {
    int32_t n, alloc;
  } rows[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {33, 48}, {MP_MAXDIGITS, MP_MAXDIGITS}};
  for (const Row& r : rows) {
    mp_int a{}, b{};
    mp_init_size(a, r.n);
    EXPECT_TRUE(fresh_zero(a, r.alloc)) << "mp_init_size " << r.n;
    mp_clear(a);
    if (r.n == MP_MAXDIGITS) continue;  // one array of the largest size is enough
    mp_init_prim(a, r.n);
    EXPECT_TRUE(fresh_zero(a, r.alloc)) << "mp_init_prim " << r.n;
    mp_clear(a);
    mp_init_size2(a, b, r.n);
    EXPECT_TRUE(fresh_zero(a, r.alloc)) << "mp_init_size2 " << r.n;
    EXPECT_TRUE(fresh_zero(b, r.alloc)) << "mp_init_size2 " << r.n;
    mp_clear2(a, b);
  }
  // The default constructor initialises the number, so it arrives with the minimum array.
  mp_number d;
  EXPECT_TRUE(fresh_zero(d, 16)) << "mp_init";
}

TEST(Lifecycle, MultiInitAndClear) {
  // The same five records pass through all the groups below. A group may initialise them only
  // because the previous one has released them; otherwise their arrays would leak.
  mp_int a{}, b{}, c{}, d{}, e{};
  mp_init2(a, b);
  for (mp_int* x : {&a, &b}) EXPECT_TRUE(fresh_zero(*x, 16));
  mp_clear2(a, b);
  for (mp_int* x : {&a, &b}) EXPECT_TRUE(all_fields_zero(*x));

  mp_init4(a, b, c, d);
  for (mp_int* x : {&a, &b, &c, &d}) EXPECT_TRUE(fresh_zero(*x, 16));
  mp_clear4(a, b, c, d);
  for (mp_int* x : {&a, &b, &c, &d}) EXPECT_TRUE(all_fields_zero(*x));

  mp_init5(a, b, c, d, e);
  for (mp_int* x : {&a, &b, &c, &d, &e}) EXPECT_TRUE(fresh_zero(*x, 16));
  mp_clear5(a, b, c, d, e);
  for (mp_int* x : {&a, &b, &c, &d, &e}) EXPECT_TRUE(all_fields_zero(*x));

  mp_init_multi_p({&a, &b, &c});
  for (mp_int* x : {&a, &b, &c}) EXPECT_TRUE(fresh_zero(*x, 16));
  mp_clear2(a, b);
  mp_clear(c);

  std::array<mp_int, 3> list{};
  mp_init_multi(list);
  for (const mp_int& x : list) EXPECT_TRUE(fresh_zero(x, 16));
  mp_clear_multi(list);
  for (const mp_int& x : list) EXPECT_TRUE(all_fields_zero(x));
}

TEST(Lifecycle, ClearIsFinalAndRepeatable) {
  N a(pow2(100, 1));
  // This is a global switch, so it is put back right after the call to keep the later releases and
  // tests unaffected.
  mp_clear_zero = true;  // the wipe before release changes nothing visible
  mp_clear(a);
  mp_clear_zero = false;
  EXPECT_TRUE(all_fields_zero(a));
  // The second release finds no array and must do nothing, or the memory would be freed twice.
  mp_clear(a);
  EXPECT_TRUE(all_fields_zero(a));
  // Queries on a released record do not raise; they answer false or 0 without touching the missing
  // array.
  EXPECT_FALSE(mp_iseven(a));
  EXPECT_FALSE(mp_is1(a));
  EXPECT_FALSE(mp_isbit(a, 0));
  EXPECT_EQ(mp_bitsize(a), 0);
  EXPECT_EQ(mp_get_int(a), 0);
  mp_init(a);  // a released record may be initialised again
  EXPECT_TRUE(fresh_zero(a, 16));
}

TEST(Lifecycle, GrowRule) {
  // Up to the present size the array stays. Beyond it the request is rounded down to a multiple of
  // 16 and 32 is added: 17 gives 16 + 32 = 48, and 32 gives 32 + 32 = 64. The limit applies to the
  // request and not to the result, so the new array may exceed MP_MAXDIGITS by 32.
  struct Row {
    int32_t n, alloc;
  } rows[] = {{0, 16}, {16, 16}, {17, 48}, {31, 48}, {32, 64}, {MP_MAXDIGITS, MP_MAXDIGITS + 32}};
  Big value = pow2(31 * 15 + 7, -1);  // all 16 digits in use
  for (const Row& r : rows) {
    N a(-value);
    mp_digit* before = a.n.v.pdigits;
    mp_grow(a, r.n);
    EXPECT_EQ(a.n.v.alloc, r.alloc) << "grow to " << r.n;
    // No growth was needed, so pointers to the digits must remain valid.
    if (r.alloc == 16) {
      EXPECT_EQ(a.n.v.pdigits, before) << "grow to " << r.n;
    }
    EXPECT_TRUE(same_value(a, -value)) << "grow to " << r.n;  // also: the new digits are zero
  }
}

TEST(Lifecycle, InitCopy) {
  // The copy is sized by the rule for new numbers, from the digits in use: both 17-digit values
  // get 32, where mp_grow would have chosen 48.
  struct Row {
    Big v;
    int32_t alloc;
  } rows[] = {{0, 16}, {-5, 16}, {pow2(31 * 16), 32}, {-pow2(31 * 17, -1), 32}};
  for (const Row& r : rows) {
    N b(r.v);
    mp_int a{};
    mp_init_copy(a, b);
    EXPECT_EQ(a.alloc, r.alloc) << r.v.text();
    EXPECT_TRUE(same_value(a, r.v));
    EXPECT_TRUE(same_value(b, r.v));
    mp_clear(a);
  }
}

TEST(Lifecycle, SetAndSetInt) {
  // mp_set keeps the low 31 bits, so 0x80000000 becomes a plain zero with no digits in use.
  // INT32_MIN is the special case of mp_set_int: its magnitude 2^31 has no positive int32_t and
  // needs two digits, 0 and 1.
  struct Row {
    const char* what;
    std::function<void(mp_int&)> run;
    Big want;
  } rows[] = {
      {"mp_set 0x80000005 drops bit 31", [](mp_int& a) { mp_set(a, 0x80000005u); }, 5},
      {"mp_set 0x7FFFFFFF", [](mp_int& a) { mp_set(a, 0x7FFFFFFFu); }, 0x7FFFFFFFL},
      {"mp_set 0x80000000", [](mp_int& a) { mp_set(a, 0x80000000u); }, 0},
      {"mp_set 0", [](mp_int& a) { mp_set(a, 0); }, 0},
      {"mp_set_int 0", [](mp_int& a) { mp_set_int(a, 0); }, 0},
      {"mp_set_int -1", [](mp_int& a) { mp_set_int(a, -1); }, -1},
      {"mp_set_int INT32_MAX", [](mp_int& a) { mp_set_int(a, INT32_MAX); }, INT32_MAX},
      {"mp_set_int -INT32_MAX", [](mp_int& a) { mp_set_int(a, -INT32_MAX); }, -INT32_MAX},
      {"mp_set_int INT32_MIN", [](mp_int& a) { mp_set_int(a, INT32_MIN); }, INT32_MIN},
  };
  for (const Row& r : rows) {
    mp_number a;
    dirty(a, 20);  // the old value goes completely
    r.run(a);
    EXPECT_TRUE(same_value(a, r.want)) << r.what;
  }
  // Setting zero into a released record needs no array.
  mp_number a;
  mp_clear(a);
  // A nonzero value would raise MPXNotInit here.
  mp_set(a, 0);
  mp_set_int(a, 0);
  EXPECT_EQ(a.v.used, 0);
  EXPECT_EQ(a.v.sign, 0);
}

TEST(Lifecycle, ClampAndZero) {
  mp_number a;
  mp_grow(a, 5);
  a.v.pdigits[0] = 9;
  // The fields are set by hand because the arithmetic routines do not leave such a state. The
  // digits are 9, 0, 0, 0, so mp_clamp has to lower used from 4 to 1 and keep the sign.
  a.v.used = 4;  // three leading zero digits
  a.v.sign = 1;
  mp_clamp(a);
  EXPECT_EQ(a.v.used, 1);
  EXPECT_EQ(a.v.sign, 1);
  a.v.pdigits[0] = 0;
  mp_clamp(a);  // a zero loses its sign
  EXPECT_EQ(a.v.used, 0);
  EXPECT_EQ(a.v.sign, 0);

  mp_int bare{nullptr, 0, 0, 1, 0};  // a zero without an array loses its sign too
  mp_clamp(bare);
  EXPECT_EQ(bare.sign, 0);

  N b(-pow2(400, -1));
  mp_zero(b);
  EXPECT_TRUE(same_value(b, Big(0)));  // well_formed checks the whole array
}

TEST(Lifecycle, CopyExchAbs) {
  Operands ops(21);
  std::vector<Big> pool = operand_pool(ops, 20);
  for (size_t i = 0; i < pool.size(); ++i) {
    const Big& x = pool[i];
    // The stride pairs a number with one from a distant part of the pool, so mp_exch meets
    // operands of unlike length and sign.
    const Big& y = pool[(i * 7 + 3) % pool.size()];
    N a(x), b(y);
    mp_number c;
    // The leftovers have 1 to 40 digits, so the target is sometimes longer than x, with digits to
    // clear, and sometimes shorter.
    dirty(c, 1 + static_cast<int>(i % 40));
    mp_copy(a, c);
    ASSERT_TRUE(same_value(c, x)) << "mp_copy " << x.text();
    EXPECT_EQ(c.v.magic, MP_MAGIC);

    Big abs_x;
    mpz_abs(abs_x.get(), x);
    dirty(c, 1 + static_cast<int>(i % 40));
    mp_abs(a, c);
    ASSERT_TRUE(same_value(c, abs_x)) << "mp_abs " << x.text();
    mp_abs(a, a);
    ASSERT_TRUE(same_value(a, abs_x)) << "mp_abs in place " << x.text();
    // The in-place call has removed the sign, so x is loaded again before the exchange.
    load(a, x);

    // These are plain copies of the records and share their arrays, so they serve just for
    // comparison and must not be released. mp_exch has to swap the pointers and sizes, not copy
    // digits.
    mp_int ra = a.n.v, rb = b.n.v;
    mp_exch(a, b);
    EXPECT_EQ(a.n.v.pdigits, rb.pdigits);
    EXPECT_EQ(b.n.v.pdigits, ra.pdigits);
    EXPECT_EQ(a.n.v.alloc, rb.alloc);
    ASSERT_TRUE(same_value(a, y));
    ASSERT_TRUE(same_value(b, x));
  }
  N a(-pow2(100, 1));
  Snapshot s(a);
  // With the same number on both sides the routines must not clear or release what they are about
  // to read.
  mp_copy(a, a);
  EXPECT_TRUE(unchanged(a, s));
  mp_exch(a, a);
  EXPECT_TRUE(unchanged(a, s));
}

TEST(Lifecycle, GetIntAndIsLongint) {
  Operands ops(22);
  std::vector<Big> pool = operand_pool(ops, 30);
  // These values sit around the one-digit limit. INT32_MIN fits an int32_t but has two digits, so
  // mp_is_longint refuses it, while -INT32_MAX is accepted.
  for (Big extra : {Big(INT32_MIN), Big(-INT32_MAX), pow2(31, 7), -pow2(31, 7)}) pool.push_back(extra);
  for (const Big& x : pool) {
    Big low;  // (-1)^sign * (|a| mod 2^31)
    // Truncating division keeps the sign of x, as mp_get_int does: -(2^31 + 7) gives -7, where a
    // floor remainder would be positive.
    mpz_tdiv_r_2exp(low.get(), x, 31);
    N a(x);
    EXPECT_EQ(mp_get_int(a), mpz_get_si(low)) << x.text();

    int32_t v = 4711;
    bool one_digit = mpz_sizeinbase(x, 2) <= 31;
    EXPECT_EQ(mp_is_longint(a, v), one_digit) << x.text();
    // On refusal v must keep its old value, so the result has to be checked before v is used.
    EXPECT_EQ(v, one_digit ? mpz_get_si(x) : 4711) << x.text();
  }
}

}  // namespace
