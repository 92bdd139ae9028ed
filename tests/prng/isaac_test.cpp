// The ISAAC generator: the published reference output from the library's start-up
// state, keying by keys of any length, and the generator's state through its steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "mp/mp_types.h"
#include "prng/isaac.h"
#include "prng/mp_prng.h"
#include "tests/support/test_data.h"

namespace {

// Published ISAAC output for an all-zero key: the results of the generation step
// that follows keyed initialisation (tests/data/isaac_zero_key.txt).
std::vector<uint32_t> reference_words() {
  std::vector<uint32_t> words;
  for (const std::vector<std::string>& line : read_test_data("isaac_zero_key.txt"))
    for (const std::string& word : line) words.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
  return words;
}

bool same_state(const isaac_ctx& x, const isaac_ctx& y) {
  return std::equal(x.memory, x.memory + 256, y.memory) &&
         std::equal(x.results, x.results + 256, y.results) && x.a == y.a && x.b == y.b &&
         x.c == y.c && x.result_counter == y.result_counter;
}

std::vector<uint32_t> counting_key(size_t n) {
  std::vector<uint32_t> key(n);
  for (size_t i = 0; i < n; ++i) key[i] = static_cast<uint32_t>(0x01000193u * (i + 1));
  return key;
}

isaac_ctx keyed(const std::vector<uint32_t>& key, int32_t length) {
  isaac_ctx ctx{};
  std::fill(ctx.results, ctx.results + 256, 0xDEADBEEFu);  // must be overwritten by the key
  isaac_init_key(ctx, key, length);
  return ctx;
}

}  // namespace

TEST(Isaac, StartupStateYieldsPublishedReferenceOutput) {
  // The start-up lives in the unit of mp_error; reading it links that unit in, as
  // every user of a number does.
  ASSERT_EQ(mp_error, 0);
  isaac_ctx ctx = prng_ctx;
  EXPECT_EQ(ctx.result_counter, 0);
  isaac_generate(ctx);
  const std::vector<uint32_t> reference = reference_words();
  ASSERT_EQ(reference.size(), 40u);
  for (size_t i = 0; i < reference.size(); ++i) EXPECT_EQ(ctx.results[i], reference[i]) << "word " << i;
  EXPECT_EQ(ctx.result_counter, 0);
}

TEST(Isaac, StartupEqualsAllZeroKeyOfAnyLength) {
  const std::vector<uint32_t> zeros(256, 0);
  EXPECT_TRUE(same_state(prng_ctx, keyed(zeros, 256)));
  EXPECT_TRUE(same_state(prng_ctx, keyed(zeros, 1)));
  EXPECT_TRUE(same_state(prng_ctx, keyed({}, 0)));
}

TEST(Isaac, KeyUsesAtMostKeyLengthAndAtMost256Words) {
  const std::vector<uint32_t> long_key = counting_key(300);
  const std::vector<uint32_t> first256(long_key.begin(), long_key.begin() + 256);
  EXPECT_TRUE(same_state(keyed(long_key, 300), keyed(first256, 256)));
  EXPECT_TRUE(same_state(keyed(long_key, 1000), keyed(first256, 256)));

  const std::vector<uint32_t> ten = counting_key(10);
  const std::vector<uint32_t> three(ten.begin(), ten.begin() + 3);
  EXPECT_TRUE(same_state(keyed(ten, 3), keyed(three, 3)));
  EXPECT_TRUE(same_state(keyed(three, 50), keyed(three, 3)));  // the key's own size bounds it too
  EXPECT_FALSE(same_state(keyed(ten, 3), keyed(ten, 4)));
  EXPECT_TRUE(same_state(keyed(ten, -5), keyed({}, 0)));
}

TEST(Isaac, InitWithoutFlagIgnoresResultsAndDiffersFromKeyedInit) {
  isaac_ctx plain{};
  isaac_init(plain, false);
  isaac_ctx noisy{};
  for (int i = 0; i < 256; ++i) noisy.results[i] = static_cast<uint32_t>(i * 2654435761u);
  noisy.a = noisy.b = noisy.c = 12345;
  isaac_init(noisy, false);
  EXPECT_TRUE(same_state(plain, noisy));
  EXPECT_FALSE(same_state(plain, prng_ctx));  // the keyed form makes a second pass
}

TEST(Isaac, PrngSeedMatchesOneWordKey) {
  const std::vector<uint32_t> key = {0xFFFFFFF9u};
  prng_seed(-7);
  EXPECT_TRUE(same_state(prng_ctx, keyed(key, 1)));
  prng_seed_key(counting_key(3));
  EXPECT_TRUE(same_state(prng_ctx, keyed(counting_key(3), 3)));
  prng_seed(0);
  isaac_ctx ctx = prng_ctx;
  isaac_generate(ctx);
  EXPECT_EQ(ctx.results[0], reference_words()[0]);
}
