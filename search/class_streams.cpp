// The class sieve's streams: placement from the table's offsets, and the marking of
// a window's cells, block by block or whole.
#include "search/class_streams.h"

#include <algorithm>

#include "search/class_cells.h"
#include "search/search_tuning.h"

using namespace class_cells;

void ClassStreams::assign(size_t first, size_t end) {
  first_entry_ = first;
  streams_.resize(end - first);
  // Blocks are sieved by the primes that mark every class of them: 4 p < block.
  const int32_t largest_blocked = static_cast<int32_t>(CLASS_SIEVE_BLOCK_CELLS - 1) / 4;
  blocked_end_ = std::clamp(entries_up_to(table_, largest_blocked), first, end) - first;
  small_end_ = std::clamp(static_cast<size_t>(std::max(table_.small_prime_entries(), 0)), first, end) - first;
}

void ClassStreams::place(int64_t window) {
  const prime_table_entry* entries = table_.entries() + first_entry_;
  for (size_t j = 0; j < streams_.size(); ++j) {
    const uint32_t p = static_cast<uint32_t>(entries[j].prime);
    const uint32_t offset = static_cast<uint32_t>(offset_in_window(entries[j], window));
    Stream& s = streams_[j];
    s.prime = p;
    for (int c = 0; c < 4; ++c) s.next[c] = first_cell(p, offset, c);
  }
}

void ClassStreams::mark_block(uint32_t* cells, uint32_t end, bool tags) { mark(cells, 0, blocked_end_, end, tags); }

void ClassStreams::mark_unblocked(uint32_t* cells, bool tags) {
  mark(cells, blocked_end_, streams_.size(), CELLS, tags);
}

void ClassStreams::next_window() {
  for (Stream& s : streams_) {
    for (uint32_t& next : s.next) next -= CELLS;
  }
}

// Streams [first, last) mark the cells below `end`. A prime's four classes lie
// within one stride of each other, so they step together while all are below `end`
// and then each marks at most once more, without a branch: one already past `end`
// marks the spare cell after the window's.
void ClassStreams::mark(uint32_t* cells, size_t first, size_t last, uint32_t end, bool tags) {
  for (size_t j = first; j < last; ++j) {
    Stream& s = streams_[j];
    const uint32_t stride = 4 * s.prime;
    const uint32_t value = COUNT_ONE + (tags && j < small_end_ ? s.prime : 0);
    uint32_t c0 = s.next[0], c1 = s.next[1], c2 = s.next[2], c3 = s.next[3];
    for (uint32_t top = std::max(std::max(c0, c1), std::max(c2, c3)); top < end; top += stride) {
      cells[c0] += value;
      cells[c1] += value;
      cells[c2] += value;
      cells[c3] += value;
      c0 += stride;
      c1 += stride;
      c2 += stride;
      c3 += stride;
    }
    for (uint32_t* c : {&c0, &c1, &c2, &c3}) {
      const bool below = *c < end;
      cells[below ? *c : uint32_t{CELLS}] += value;
      *c += below ? stride : 0;
    }
    s.next[0] = c0;
    s.next[1] = c1;
    s.next[2] = c2;
    s.next[3] = c3;
  }
}
