// Finds and finished windows handed on in ascending order.
#include "search/ordered_finds.h"

#include <algorithm>
#include <iterator>
#include <utility>

void OrderedFinds::add_find(FoundQuadruplet quadruplet) {
  const int64_t window = quadruplet.window;
  finds_[window].push_back(std::move(quadruplet));
}

// Merges the report into the finished prefix or into the ranges above it. With finished_to_ at 3,
// a report of [5, 7) waits above; [3, 5) then lifts the prefix to 5, and the final loop takes it
// to 7.
void OrderedFinds::finish_windows(int64_t from, int64_t to, const SearchCounts& counts, FermatRecords tests) {
  if (from >= to) return;
  // Filed under the last window, so merging ranges below leaves each report's work separate until
  // next() reaches its end.
  counts_[to - 1] = counts;
  if (!tests.empty()) tests_[to - 1] = std::move(tests);
  if (from <= finished_to_) {
    finished_to_ = std::max(finished_to_, to);
  } else {
    // Join the range to the one that ends where it begins, or file it anew.
    auto next = finished_above_.upper_bound(from);
    auto range = next;
    // Only the predecessor can reach back to from: [5, 7) followed by [7, 9) becomes [5, 9).
    if (next != finished_above_.begin() && std::prev(next)->second >= from)
      range = std::prev(next);
    else
      range = finished_above_.emplace_hint(next, from, to);
    range->second = std::max(range->second, to);
    // Absorbs later ranges that overlap or touch, which keeps the stored ones apart.
    for (; next != finished_above_.end() && next->first <= range->second; next = finished_above_.erase(next))
      range->second = std::max(range->second, next->second);
  }
  // Ranges the finished prefix now reaches join it.
  for (auto first = finished_above_.begin(); first != finished_above_.end() && first->first <= finished_to_;
       first = finished_above_.erase(first))
    finished_to_ = std::max(finished_to_, first->second);
}

bool OrderedFinds::next(Event& event) {
  const auto first = finds_.begin();
  // A find may go out before its own window is finished, because every lower window already is.
  if (first != finds_.end() && first->first == next_window_) {
    event.kind = Event::Kind::find;
    event.window = next_window_;
    event.counts = {};
    event.quadruplet = std::move(first->second.front());
    first->second.pop_front();
    // Kept until the window ends, since finished_ahead() must list these finds again.
    handed_.push_back(event.quadruplet);
    if (first->second.empty()) finds_.erase(first);
    return true;
  }
  if (next_window_ >= finished_to_) return false;
  event.kind = Event::Kind::window_finished;
  event.window = next_window_++;
  handed_.clear();
  event.counts = {};
  // Only the last window of a reported range has an entry; the others report zero.
  if (const auto range = counts_.find(event.window); range != counts_.end()) {
    event.counts = range->second;
    counts_.erase(range);
  }
  event.tests.clear();
  if (const auto range = tests_.find(event.window); range != tests_.end()) {
    event.tests = std::move(range->second);
    tests_.erase(range);
  }
  return true;
}

void OrderedFinds::restore(const FinishedRanges& ranges) {
  for (const FinishedRange& range : ranges) {
    for (const FoundQuadruplet& find : range.finds) add_find(find);
    finish_windows(range.from, range.to, range.work);
  }
}

FinishedRanges OrderedFinds::finished_ahead() const {
  FinishedRanges ranges;
  // Windows from .. to - 1, split before each window with a find.
  auto add = [&](int64_t from, int64_t to) {
    auto find = finds_.lower_bound(from);
    for (int64_t start = from; start < to;) {
      FinishedRange range{start, to, {}, {}};
      // Finds handed on precede those still queued, preserving their order.
      if (start == next_window_) range.finds = handed_;
      if (find != finds_.end() && find->first == start) {
        range.finds.insert(range.finds.end(), find->second.begin(), find->second.end());
        ++find;
      }
      // With windows 3 to 9 finished and a find in 6, the pieces are [3, 6) and [6, 10).
      if (find != finds_.end() && find->first < to) range.to = find->first;
      for (auto c = counts_.lower_bound(range.from); c != counts_.end() && c->first < range.to; ++c)
        range.work += c->second;
      start = range.to;
      ranges.push_back(std::move(range));
    }
  };
  // Adds nothing while next_window_ itself is unfinished, so finds already handed on from it are
  // left out.
  add(next_window_, finished_to_);
  for (const auto& [from, to] : finished_above_) add(from, to);
  return ranges;
}
