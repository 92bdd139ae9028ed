// One Fermat test a run made, as a work unit's digest records it: where (the
// window, the hit's offset in it, the member), of what (the member's small prime f,
// so q = member / f), and what it gave (the low 64 bits of 2^(q-1) mod q).
#pragma once

#include <cstdint>
#include <vector>

struct FermatRecord {
  int64_t window = 0;
  int32_t offset = 0;  // the hit's position in its window: 1, 11, .., 999,991
  int32_t member = 0;  // 0..3: n, n+2, n+6, n+8
  uint32_t f = 0;
  uint64_t residue = 0;
};

// The Fermat tests of one window, in the order its member tests made them.
using FermatRecords = std::vector<FermatRecord>;
