// A find as a results file states it: the four members n, n+2, n+6, n+8, each with
// its small prime f and its cofactor q, as decimal texts, and the line it starts on.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct ClaimedMember {
  std::string member;
  std::string f;
  std::string q;
};

struct ClaimedFind {
  int64_t line = 0;  // the line of the file where the find starts (from 1)
  std::array<ClaimedMember, 4> members;
};

// The members' names in messages, and their distance from n.
constexpr const char* MEMBER_NAMES[4] = {"n", "n+2", "n+6", "n+8"};
constexpr int32_t MEMBER_OFFSETS[4] = {0, 2, 6, 8};
