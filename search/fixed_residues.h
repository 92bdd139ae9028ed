// Remainders of one number by many small moduli, as the table build needs them.
#pragma once

#include <cstdint>
#include <vector>

#include "mp/mp_types.h"

class FixedResidues {
 public:
  explicit FixedResidues(const mp_int& a);
  // a mod m with 0 <= result < m (also for a negative a), for 1 <= m < 2^31: the
  // value of mp_mod_int, by multiplications with a reciprocal of m instead of a
  // division per digit.
  int32_t mod(int32_t m) const;

 private:
  std::vector<mp_digit> digits_;  // most significant first
  bool negative_;
};
