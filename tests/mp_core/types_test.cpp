// Constants, start-up configuration, radix tables, allocation granularity, the heap
// helpers and the exception family.
#include <cstddef>
#include <cstring>
#include <thread>
#include <type_traits>

#include "tests/mp_core/core_support.h"

namespace {

// Restores the start-up granularity when it leaves scope.
struct GranularityGuard {
  // StartUpConfiguration expects 16, so a test that left another value behind would make it depend
  // on test order.
  ~GranularityGuard() { mp_set_alloc_granularity(16); }
};

TEST(Types, ConstantsAndRecordLayout) {
  EXPECT_EQ(DIGIT_BIT, 31);
  EXPECT_EQ(MP_MASK, 0x7FFFFFFFu);
  EXPECT_EQ(MP_MAXDIGITS, 16777216);
  // This is 31 * 16777216, the digit width times the digit limit.
  EXPECT_EQ(MP_MAXBIT, 520093696);
  EXPECT_EQ(MP_MAGIC, 0xBAF5);
  static_assert(std::is_same_v<mp_digit, uint32_t>);
  // These checks fix the order of the fields at compile time, not their exact offsets.
  static_assert(offsetof(mp_int, pdigits) < offsetof(mp_int, alloc));
  static_assert(offsetof(mp_int, alloc) < offsetof(mp_int, used));
  static_assert(offsetof(mp_int, used) < offsetof(mp_int, sign));
  static_assert(offsetof(mp_int, sign) < offsetof(mp_int, magic));
}

// Reads process-wide state, so it holds only while other tests put back what they change, as
// GranularityGuard and the final mp_set_error(0) do.
TEST(Types, StartUpConfiguration) {
  EXPECT_FALSE(mp_show_plus);
  EXPECT_FALSE(mp_uppercase);
  EXPECT_FALSE(mp_clear_zero);
  EXPECT_EQ(mp_error, 0);
  EXPECT_EQ(mp_karatsuba_mul_cutoff, 16);
  EXPECT_EQ(mp_toom3_mul_cutoff, 32);
  EXPECT_EQ(mp_karatsuba_sqr_cutoff, 32);
  EXPECT_EQ(mp_toom3_sqr_cutoff, 64);
  EXPECT_EQ(mp_recdiv_cutoff, 32);
  EXPECT_EQ(mp_alloc_granularity, 16);
  EXPECT_EQ(mp_alloc_mask, 15);
}

TEST(Types, RadixTables) {
  struct Row {
    int radix;
    // For radix 16, 16^7 = 268435456 fits, while 16^8 = 2^32 is already above 2^31 - 1.
    int32_t power, exponent;
  } rows[] = {{2, 1073741824, 30}, {3, 1162261467, 19}, {8, 1073741824, 10},
              {10, 1000000000, 9}, {16, 268435456, 7},  {36, 60466176, 5}};
  for (const Row& r : rows) {
    EXPECT_EQ(mp_radix_power[r.radix], r.power) << "radix " << r.radix;
    EXPECT_EQ(mp_radix_exponent[r.radix], r.exponent) << "radix " << r.radix;
  }
  // Every row: power = radix^exponent, the largest power not above 2^31 - 1.
  for (int r = 2; r <= 36; ++r) {
    // 64 bits are needed because p * r below goes past the 32-bit range on purpose.
    int64_t p = 1;
    for (int e = 0; e < mp_radix_exponent[r]; ++e) p *= r;
    EXPECT_EQ(mp_radix_power[r], p) << "radix " << r;
    EXPECT_LE(p, 0x7FFFFFFF) << "radix " << r;
    EXPECT_GT(p * r, 0x7FFFFFFF) << "radix " << r;
    // The tightest case is radix 36: 36^5 = 60466176 fits, but 36^6 = 2176782336 does not.
    EXPECT_GE(mp_radix_exponent[r], 5) << "radix " << r;
  }
}

TEST(Types, AllocGranularity) {
  GranularityGuard guard;
  struct Row {
    // Requests round up to a power of two and are clamped to 8 through 64, so 9 gives 16, 33 gives
    // 64, and both -5 and 0 give 8.
    int32_t n, g;
  } rows[] = {{-5, 8}, {0, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}, {1000, 64}};
  for (const Row& r : rows) {
    mp_set_alloc_granularity(r.n);
    EXPECT_EQ(mp_alloc_granularity, r.g) << "n = " << r.n;
    // Subtracting one gives a usable bit mask only because the granularity is a power of two.
    EXPECT_EQ(mp_alloc_mask, r.g - 1) << "n = " << r.n;
  }
  // Sizes follow the granularity in force.
  mp_set_alloc_granularity(8);
  mp_number a;
  EXPECT_EQ(a.v.alloc, 8);
  mp_grow(a, 17);  // (17 div 8 + 2) * 8
  // 17 div 8 is 2, so the result is 4 blocks of 8. Plain rounding up would stop at 24.
  EXPECT_EQ(a.v.alloc, 32);
}

TEST(Types, HeapHelpers) {
  EXPECT_EQ(mp_getmem(0), nullptr);
  EXPECT_EQ(mp_getmem_zero(0), nullptr);

  void* p = mp_getmem_zero(64);
  ASSERT_NE(p, nullptr);
  auto* bytes = static_cast<unsigned char*>(p);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(bytes[i], 0) << i;
  // A non-zero fill lets the later checks tell preserved bytes from zero-filled ones.
  std::memset(p, 0xAB, 64);

  // Equal sizes give back the very block, untouched.
  EXPECT_EQ(mp_realloc_zero(p, 64, 64), p);
  EXPECT_EQ(bytes[63], 0xAB);

  // Growth keeps the contents and zero-fills the new bytes.
  p = mp_realloc_zero(p, 64, 200);
  ASSERT_NE(p, nullptr);
  // The block may have moved, so the old byte pointer must not be used after a resize.
  bytes = static_cast<unsigned char*>(p);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(bytes[i], 0xAB) << i;
  for (int i = 64; i < 200; ++i) ASSERT_EQ(bytes[i], 0) << i;

  // Shrinking keeps the leading bytes.
  p = mp_realloc_zero(p, 200, 32);
  ASSERT_NE(p, nullptr);
  bytes = static_cast<unsigned char*>(p);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(bytes[i], 0xAB) << i;

  // The size passed is that of the block after shrinking. The call also clears the caller's
  // pointer, which makes the second call harmless.
  mp_freemem(p, 32);
  EXPECT_EQ(p, nullptr);
  mp_freemem(p, 32);  // a nil block is left alone
  EXPECT_EQ(p, nullptr);
}

TEST(Types, ExceptionFamily) {
  static_assert(std::is_base_of_v<std::runtime_error, MPXError>);
  static_assert(std::is_base_of_v<MPXError, MPXMemory>);
  static_assert(std::is_base_of_v<MPXError, MPXRange>);
  static_assert(std::is_base_of_v<MPXError, MPXBadArg>);
  static_assert(std::is_base_of_v<MPXError, MPXMaxDigits>);
  static_assert(std::is_base_of_v<MPXError, MPXNotInit>);
  // The text must come through unchanged, since callers can tell failures apart by it.
  EXPECT_STREQ(MPXRange("s_mp_div_d: b=0").what(), "s_mp_div_d: b=0");
}

TEST(Types, ErrorStateIsPerThread) {
  EXPECT_EQ(mp_error, 0);
  mp_set_error(7);
  EXPECT_EQ(mp_error, 7);
  // -1 differs from both 0 and 7, so the final check also proves that the thread stored something.
  int32_t seen = -1;
  // join() finishes the thread before seen is read, so the captured reference stays valid and
  // there is no data race.
  std::thread([&seen] { seen = mp_error; }).join();
  EXPECT_EQ(seen, 0);
  // The state outlives this test on the main thread, and a value left set would carry over into
  // whatever runs next.
  mp_set_error(0);
  EXPECT_EQ(mp_error, 0);
}

}  // namespace
