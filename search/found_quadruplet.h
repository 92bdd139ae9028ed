// A quadruplet the search found, as its front ends write it: each member in
// decimal with its small prime f and its cofactor q in decimal.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct FoundMember {
  std::string member;    // decimal
  uint32_t f = 0;        // the small prime
  std::string cofactor;  // member / f, decimal
};

struct FoundQuadruplet {
  int64_t window = 0;                   // the window of the run it lies in
  std::array<FoundMember, 4> members;  // n, n+2, n+6, n+8
};

// The member's entry in the output: the member, CR LF, "  = ", f, " · ", q.
std::string entry_text(const FoundMember& member);
