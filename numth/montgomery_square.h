// Montgomery squaring and doubling on plain digit arrays of a fixed odd modulus:
// the inner steps of the Fermat test, free of allocation and of the size dispatch
// of mp_sqr. Values are those of mp_sqr followed by mp_montgomery_reduce.
#pragma once

#include <cstdint>

#include "mp/mp_types.h"

struct montgomery_modulus {
  const mp_digit* digits;  // n, least significant first
  int32_t used;            // u: R = 2^(31 u)
  mp_digit rho;            // -n^-1 mod 2^31
};

// y := x^2 R^-1 mod n for x < n. x and y hold u + 1 digits each (y distinct from
// x); the top digit of both is zero on entry and exit. mu is scratch of u digits.
void montgomery_square(const montgomery_modulus& n, const mp_digit* x, mp_digit* y, mp_digit* mu);
// x := 2x mod n for x < n, in place, on u + 1 digits as above.
void montgomery_double(const montgomery_modulus& n, mp_digit* x);
