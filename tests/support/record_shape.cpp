// The invariants of a number record.
#include "tests/support/record_shape.h"

// Checks the cheap header fields first and returns the first broken rule, so the digit loop runs
// only on a present array with known bounds.
std::string shape_problem(const mp_int& a) {
  if (a.magic != MP_MAGIC) return "magic is not set";
  if (a.used < 0 || a.used > a.alloc)
    return "used " + std::to_string(a.used) + " alloc " + std::to_string(a.alloc);
  if (a.alloc > 0 && !a.pdigits) return "no digit array";
  // Walks the whole allocation: with used 2 and alloc 4, digits 2 and 3 must be zero.
  for (int32_t i = 0; i < a.alloc; ++i) {
    if (a.pdigits[i] > MP_MASK) return "digit " + std::to_string(i) + " above 2^31";
    if (i >= a.used && a.pdigits[i] != 0)
      return "non-zero digit " + std::to_string(i) + " above used " + std::to_string(a.used);
  }
  if (a.used > 0 && a.pdigits[a.used - 1] == 0) return "leading zero digit (not clamped)";
  if (a.used == 0 && a.sign != 0) return "negative zero";
  if (a.sign > 1) return "sign " + std::to_string(a.sign);
  return "";
}
