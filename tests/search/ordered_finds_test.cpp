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

// What a stopped run keeps of the windows finished ahead of the order, restored
// into a run that continues it, gives the rest of the events of the uninterrupted
// run, with the work of every window handed on once.
TEST(OrderedFinds, WindowsFinishedAheadAreKeptAndRestored) {
  std::vector<std::string> expected;
  SearchCounts all;
  OrderedFinds whole(FIRST_WINDOW), stopped(FIRST_WINDOW);
  auto report = [&](OrderedFinds& order, int64_t from, int64_t to) {
    for (int64_t window = from; window < to; ++window)
      for (int i = 0; i < finds_of(window); ++i) order.add_find(find_in(window, i));
    order.finish_windows(from, to, {to - from, 0, 0, 0, 0});
  };
  // Ranges reported in this order; the run is stopped after the first four, with
  // windows 1040 .. 1049 not finished.
  const std::vector<std::pair<int64_t, int64_t>> ranges = {
      {1000, 1020}, {1050, 1060}, {1020, 1030}, {1070, 1090}, {1030, 1040}, {1060, 1070}, {1040, 1050}};
  for (const auto& [from, to] : ranges) report(whole, from, to);
  OrderedFinds::Event event;
  while (whole.next(event)) {
    expected.push_back(event_text(event));
    all += event.counts;
  }

  std::vector<std::string> got;
  SearchCounts counted;
  for (size_t k = 0; k < 4; ++k) report(stopped, ranges[k].first, ranges[k].second);
  for (int handed = 0; handed < 5 && stopped.next(event); ++handed) {  // a stop inside window 1003
    got.push_back(event_text(event));
    counted += event.counts;
  }
  // Kept: the rest of 1000 .. 1029, 1050 .. 1059 and 1070 .. 1089, split before each
  // window with a find (those of window 1003 handed on already among them).
  const FinishedRanges kept = stopped.finished_ahead();
  std::vector<int64_t> windows;
  for (const FinishedRange& range : kept) {
    for (int64_t window = range.from; window < range.to; ++window) windows.push_back(window);
    if (range.from != 1050 && range.from != 1070 && range.from != stopped.next_window()) {
      EXPECT_GT(finds_of(range.from), 0) << range.from;
    }
  }
  std::vector<int64_t> expected_windows;
  for (int64_t window = stopped.next_window(); window < 1090; ++window)
    if (window < 1030 || (window >= 1050 && window < 1060) || window >= 1070) expected_windows.push_back(window);
  EXPECT_EQ(windows, expected_windows);

  // The run continues from the end of the last window handed on: the finds handed
  // on after it are handed on again.
  while (!got.empty() && got.back().starts_with("find")) got.pop_back();
  OrderedFinds continued(stopped.next_window());
  continued.restore(kept);
  for (size_t k = 4; k < ranges.size(); ++k) report(continued, ranges[k].first, ranges[k].second);
  while (continued.next(event)) {
    got.push_back(event_text(event));
    counted += event.counts;
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(counted, all);
  EXPECT_EQ(first_open_window(kept, 1050), 1060);
  EXPECT_EQ(first_open_window(kept, 1060), 1060);
  EXPECT_EQ(next_finished_window(kept, 1061), 1070);
  EXPECT_EQ(next_finished_window(kept, 1090), INT64_MAX);
}
