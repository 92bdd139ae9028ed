// The ordered hand-on of finds: windows finished in any order and in ranges of any
// length, as threads and cluster workers report them, come out as the run on one
// thread gives them: each window's finds, then its end, in ascending order, with
// the work of each range handed on with its last window.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "search/ordered_finds.h"

namespace {

constexpr int64_t FIRST_WINDOW = 1000;
constexpr int64_t WINDOWS = 400;

// The events of the run as one thread gives them, written as text.
std::string event_text(const OrderedFinds::Event& event) {
  if (event.kind == OrderedFinds::Event::Kind::window_finished) return "end " + std::to_string(event.window);
  return "find " + std::to_string(event.window) + " " + event.quadruplet.members[0].member;
}

FoundQuadruplet find_in(int64_t window, int index) {
  FoundQuadruplet quadruplet;
  quadruplet.window = window;
  quadruplet.members[0].member = std::to_string(window) + "." + std::to_string(index);
  return quadruplet;
}

// Finds in some windows, one to three each.
int finds_of(int64_t window) { return window % 7 == 3 ? 1 + static_cast<int>(window % 3) : 0; }

TEST(OrderedFinds, RangesFinishedInAnyOrderGiveTheOrderOfOneThread) {
  std::vector<std::string> expected;
  for (int64_t window = FIRST_WINDOW; window < FIRST_WINDOW + WINDOWS; ++window) {
    for (int i = 0; i < finds_of(window); ++i) expected.push_back("find " + std::to_string(window) + " " + find_in(window, i).members[0].member);
    expected.push_back("end " + std::to_string(window));
  }

  for (unsigned seed = 1; seed <= 50; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Chunks of 1 to 40 windows, each reported by its worker in pieces of 1 to
    // 10 windows with the finds of each piece, the workers taking turns at random.
    struct Chunk {
      int64_t next, end;
    };
    std::vector<Chunk> chunks;
    for (int64_t first = FIRST_WINDOW; first < FIRST_WINDOW + WINDOWS;) {
      const int64_t end = std::min(first + 1 + static_cast<int64_t>(random() % 40), FIRST_WINDOW + WINDOWS);
      chunks.push_back({first, end});
      first = end;
    }
    OrderedFinds order(FIRST_WINDOW);
    std::vector<std::string> events;
    SearchCounts handed_on;
    OrderedFinds::Event event;
    while (!chunks.empty()) {
      const size_t pick = random() % std::min<size_t>(chunks.size(), 6);  // workers on nearby chunks
      Chunk& chunk = chunks[pick];
      const int64_t to = std::min(chunk.next + 1 + static_cast<int64_t>(random() % 10), chunk.end);
      for (int64_t window = chunk.next; window < to; ++window)
        for (int i = 0; i < finds_of(window); ++i) order.add_find(find_in(window, i));
      SearchCounts work;
      work.hits = to - chunk.next;  // a hit a window
      order.finish_windows(chunk.next, to, work);
      chunk.next = to;
      if (chunk.next == chunk.end) chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(pick));
      while (order.next(event)) {
        events.push_back(event_text(event));
        if (event.kind != OrderedFinds::Event::Kind::window_finished) continue;
        handed_on += event.counts;
        // The work handed on never runs ahead of the windows finished in order.
        ASSERT_LE(handed_on.hits, event.window + 1 - FIRST_WINDOW);
      }
      // Nothing is handed on before the windows below it are finished.
      ASSERT_TRUE(std::equal(events.begin(), events.end(), expected.begin()));
    }
    EXPECT_EQ(events, expected);
    EXPECT_EQ(handed_on.hits, WINDOWS);
    EXPECT_EQ(order.next_window(), FIRST_WINDOW + WINDOWS);
  }
}

// A find of a window not yet finished waits at its window even when every window
// below it is finished; an empty range changes nothing.
TEST(OrderedFinds, AFindWaitsForItsWindowsEnd) {
  OrderedFinds order(0);
  OrderedFinds::Event event;
  order.add_find(find_in(2, 0));
  order.finish_windows(0, 2, {});
  order.finish_windows(5, 5, {});
  std::vector<std::string> events;
  while (order.next(event)) events.push_back(event_text(event));
  EXPECT_EQ(events, (std::vector<std::string>{"end 0", "end 1", "find 2 2.0"}));
  EXPECT_EQ(order.next_window(), 2);
  EXPECT_FALSE(order.next(event));
  order.finish_windows(2, 3, {});
  ASSERT_TRUE(order.next(event));
  EXPECT_EQ(event_text(event), "end 2");
  EXPECT_EQ(order.next_window(), 3);
}

}  // namespace
