// The committed constant tables, recomputed here by trial division.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "numth/mp_numth.h"
#include "numth/mp_prime.h"

namespace {

bool is_prime_by_trial(uint32_t n) {
  if (n < 2) return false;
  // Callers stay below 65536, so d stops at 256 at the latest and d * d cannot overflow.
  for (uint32_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

}  // namespace

TEST(PrimeTables, SievePrimesAreTheOddPrimesUpTo46349) {
  std::vector<uint16_t> expected;
  for (uint32_t n = 3; n <= 46349; n += 2)
    if (is_prime_by_trial(n)) expected.push_back(static_cast<uint16_t>(n));
  // Fatal on a mismatch, so the element comparison below runs only when the lengths agree.
  ASSERT_EQ(expected.size(), static_cast<size_t>(SIEVE_PRIME_COUNT));
  EXPECT_EQ(std::vector<uint16_t>(sieve_primes, sieve_primes + SIEVE_PRIME_COUNT), expected);
  // Every prime up to sqrt(2^31) and one more.
  EXPECT_LT(46337ull * 46337ull, 1ull << 31);
  // 46337 squared is 2147117569 and 46349 squared is 2148229801, on either side of 2147483648.
  EXPECT_GT(46349ull * 46349ull, 1ull << 31);
}

TEST(PrimeTables, BitmapMarksExactlyTheOddPrimesBelow65536) {
  const uint8_t masks[16] = {0, 1, 0, 2, 0, 4, 0, 8, 0, 16, 0, 32, 0, 64, 0, 128};
  EXPECT_EQ(std::vector<uint8_t>(odd_bit_mask, odd_bit_mask + 16), std::vector<uint8_t>(masks, masks + 16));
  std::vector<uint8_t> expected(4096, 0);
  for (uint32_t n = 1; n < 65536; n += 2)
    if (is_prime_by_trial(n)) expected[n / 16] |= static_cast<uint8_t>(1u << ((n % 16) / 2));
  EXPECT_EQ(std::vector<uint8_t>(odd_prime_bitmap, odd_prime_bitmap + 4096), expected);
  EXPECT_EQ(odd_prime_bitmap[0], 0x6E);
  EXPECT_EQ(odd_prime_bitmap[3], 0x64);
}
