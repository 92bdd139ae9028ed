// A quadruplet the search found, as its front ends write it: each member in
// decimal with its small prime f and its cofactor q in decimal.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "search/search_counts.h"

struct FoundMember {
  std::string member;    // decimal
  uint32_t f = 0;        // the small prime
  std::string cofactor;  // member / f, decimal
};

struct FoundQuadruplet {
  int64_t window = 0;                  // the window of the run it lies in
  std::array<FoundMember, 4> members;  // n, n+2, n+6, n+8
  // The work of its window up to and including it, so that a run that ends at it
  // counts exactly the work that lies before its end.
  SearchCounts work_in_window;
};
