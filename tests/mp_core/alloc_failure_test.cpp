// The heap refuses on demand (AllocLimit): what each failure raises and what it leaves.
#include <array>

#include "tests/mp_core/core_support.h"

namespace {

constexpr const char* kInitAlloc = "mp_init_prim: alloc";
constexpr const char* kGrowAlloc = "mp_grow: realloc";

TEST(AllocFailure, InitLeavesNoArray) {
  N source(pow2(1000));
  mp_digit sentinel = 0;
  struct Row {
    const char* what;
    std::function<void(mp_int&)> run;
  } rows[] = {
      {"mp_init_prim", [](mp_int& a) { mp_init_prim(a, 100); }},
      {"mp_init", [](mp_int& a) { mp_init(a); }},
      {"mp_init_size", [](mp_int& a) { mp_init_size(a, 40); }},
      {"mp_init_copy", [&](mp_int& a) { mp_init_copy(a, source); }},
  };
  for (const Row& r : rows) {
    mp_int a{&sentinel, 5, 5, 1, 0};  // leftovers that must not survive as an array
    {
      AllocLimit limit(0);
      EXPECT_TRUE(raises([&] { r.run(a); }, typeid(MPXMemory), kInitAlloc)) << r.what;
    }
    EXPECT_EQ(a.pdigits, nullptr) << r.what;
    mp_clear(a);  // harmless
    EXPECT_EQ(a.pdigits, nullptr) << r.what;
  }
}

TEST(AllocFailure, GrowLeavesNumberAsItWas) {
  N a(-pow2(31 * 15 + 3, -12345));  // 16 digits: the array is full
  Snapshot before(a);
  {
    AllocLimit limit(0);
    EXPECT_TRUE(raises([&] { mp_grow(a, 17); }, typeid(MPXMemory), kGrowAlloc));
  }
  EXPECT_TRUE(unchanged(a, before));
  mp_grow(a, 17);  // with the heap back, the same request succeeds
  EXPECT_EQ(a.n.v.alloc, 48);
  EXPECT_TRUE(same_value(a, -pow2(31 * 15 + 3, -12345)));
}

// An output that must grow keeps its array, length and digits (the sign may be new).
TEST(AllocFailure, GrowingOutputKeepsItsDigits) {
  N big(pow2(2000, 99)), minus_big(-pow2(2000, 99)), one(1), minus_one(-1), seven(7);
  struct Row {
    const char* what;
    std::function<void(mp_int&)> run;
  } rows[] = {
      {"mp_add", [&](mp_int& z) { mp_add(big, minus_one, z); }},
      {"mp_sub", [&](mp_int& z) { mp_sub(minus_big, one, z); }},
      {"mp_add_d", [&](mp_int& z) { mp_add_d(big, 1, z); }},
      {"mp_sub_d", [&](mp_int& z) { mp_sub_d(big, 1, z); }},
      {"mp_mul_d", [&](mp_int& z) { mp_mul_d(big, 3, z); }},
      {"mp_copy", [&](mp_int& z) { mp_copy(big, z); }},
      {"mp_lshd", [&](mp_int& z) { mp_lshd(z, 40); }},
      {"mp_lshd2", [&](mp_int& z) { mp_lshd2(seven, z, 40); }},
      {"mp_mul_2", [&](mp_int& z) { mp_mul_2(z); }},
      {"mp_shl1", [&](mp_int& z) { mp_shl1(z, z); }},
      {"mp_setbit", [&](mp_int& z) { mp_setbit(z, 2000); }},
  };
  for (const Row& r : rows) {
    N z(pow2(31 * 16, -1));  // a full array of 16 digits
    Snapshot before(z);
    {
      AllocLimit limit(0);
      EXPECT_TRUE(raises([&] { r.run(z); }, typeid(MPXMemory), kGrowAlloc)) << r.what;
    }
    z.n.v.sign = before.record.sign;
    EXPECT_TRUE(unchanged(z, before)) << r.what;
  }
}

TEST(AllocFailure, MultiInitialisersStopAtTheFailure) {
  std::array<mp_int, 4> x{};
  x[3] = {nullptr, 3, 3, 3, 3};  // never reached, never touched
  {
    AllocLimit limit(2);
    EXPECT_TRUE(raises([&] { mp_init4(x[0], x[1], x[2], x[3]); }, typeid(MPXMemory), kInitAlloc));
  }
  EXPECT_TRUE(same_value(x[0], Big(0)));  // the earlier ones stay initialised, the caller's to release
  EXPECT_TRUE(same_value(x[1], Big(0)));
  EXPECT_EQ(x[2].pdigits, nullptr);
  EXPECT_EQ(x[3].alloc, 3);
  EXPECT_EQ(x[3].magic, 3);
  mp_clear_multi(std::span<mp_int>(x.data(), 3));

  std::array<mp_int, 3> y{};
  {
    AllocLimit limit(1);
    EXPECT_TRUE(raises([&] { mp_init_multi(y); }, typeid(MPXMemory), kInitAlloc));
  }
  EXPECT_TRUE(same_value(y[0], Big(0)));
  EXPECT_EQ(y[1].pdigits, nullptr);
  mp_clear_multi(y);

  mp_int a{}, b{};
  {
    AllocLimit limit(1);
    EXPECT_TRUE(raises([&] { mp_init_size2(a, b, 100); }, typeid(MPXMemory), kInitAlloc));
  }
  EXPECT_EQ(a.alloc, 112);
  EXPECT_EQ(b.pdigits, nullptr);
  mp_clear2(a, b);
}

struct TemporaryCase {
  const char* what;
  int64_t allowed;  // allocations that succeed before the one that fails
  std::function<void(const mp_int&, mp_int&, mp_int&)> run;
  const char* message;
  bool keeps_outputs;
};

// Runs each case on a = -(2^3000 + 12345) with a quotient q (16 digits) and a
// remainder with room for a copy of a; a leaked temporary shows in the sanitizer build.
void run_temporary_cases(const std::vector<TemporaryCase>& cases) {
  for (const TemporaryCase& c : cases) {
    N a(-pow2(3000, 12345));
    mp_number q, rem;
    mp_grow(rem, 200);
    Snapshot sq(q), sr(rem);
    {
      AllocLimit limit(c.allowed);
      EXPECT_TRUE(raises([&] { c.run(a, q, rem); }, typeid(MPXMemory), c.message)) << c.what;
    }
    if (!c.keeps_outputs) continue;
    EXPECT_TRUE(unchanged(q, sq)) << c.what;
    EXPECT_TRUE(unchanged(rem, sr)) << c.what;
  }
}

TEST(AllocFailure, TemporaryThatCannotBeMade) {
  run_temporary_cases({
      {"s_mp_div_d", 0, [](const mp_int& a, mp_int& q, mp_int&) { mp_digit d; s_mp_div_d(a, 7, &q, d); },
       kInitAlloc, true},
      {"mp_div_2k", 0, [](const mp_int& a, mp_int& q, mp_int& r) { mp_div_2k(a, 5, q, &r); }, kInitAlloc,
       true},
  });
}

// The temporaries of mp_div_2k and mp_mod_2k are released when a later growth raises
// "mp_grow: realloc" (LeakSanitizer would report them otherwise).
TEST(AllocFailure, TemporaryReleasedWhenGrowthFails) {
  run_temporary_cases({
      {"mp_div_2k, remainder into the temporary", 1,
       [](const mp_int& a, mp_int& q, mp_int& r) { mp_div_2k(a, 2900, q, &r); }, kGrowAlloc, true},
      {"mp_div_2k, quotient after the remainder", 2,
       [](const mp_int& a, mp_int& q, mp_int& r) { mp_div_2k(a, 5, q, &r); }, kGrowAlloc, false},
      {"mp_mod_2k, power of two", 1, [](const mp_int& a, mp_int&, mp_int& r) { mp_mod_2k(a, 3000, r); },
       kGrowAlloc, false},
  });
}

}  // namespace
