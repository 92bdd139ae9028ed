// The bucket pool: a fixed set of blocks, each handed out once until given back,
// linked as the taker asks, and refused with an error past the set, never grown.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <stdexcept>
#include <vector>

#include "search/bucket_pool.h"

TEST(BucketPool, HandsOutEachBlockOnceAndReusesWhatIsGivenBack) {
  constexpr size_t BLOCKS = 5;
  constexpr size_t BLOCK_BYTES = 14;
  BucketPool pool;
  for (int round = 0; round < 2; ++round) {  // a reset frees every block, taken or not
    SCOPED_TRACE(round);
    pool.reset(BLOCKS, BLOCK_BYTES);
    std::vector<int32_t> list;  // one list, newest block first, as a bucket holds them
    std::set<uint8_t*> starts;
    for (size_t i = 0; i < BLOCKS; ++i) {
      list.insert(list.begin(), pool.take(list.empty() ? -1 : list.front()));
      starts.insert(pool.bytes(list.front()));
    }
    ASSERT_EQ(starts.size(), BLOCKS);
    // The blocks lie apart, each BLOCK_BYTES long, in one buffer.
    for (auto it = starts.begin(); std::next(it) != starts.end(); ++it) EXPECT_GE(*std::next(it) - *it, BLOCK_BYTES);
    for (size_t i = 0; i + 1 < BLOCKS; ++i) EXPECT_EQ(pool.next(list[i]), list[i + 1]);
    EXPECT_EQ(pool.next(list.back()), -1);
    EXPECT_THROW(pool.take(-1), std::logic_error);

    // Blocks given back are the only ones to be had again.
    pool.give_back(list[1]);
    pool.give_back(list[3]);
    const std::set<int32_t> again = {pool.take(-1), pool.take(list[0])};
    EXPECT_EQ(again, (std::set<int32_t>{list[1], list[3]}));
    EXPECT_THROW(pool.take(-1), std::logic_error);
  }
}
