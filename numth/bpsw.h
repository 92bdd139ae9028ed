// The Baillie-PSW probable-prime test: a strong probable-prime test to base 2 and a
// strong Lucas test with Selfridge's parameters. No composite is known to pass it;
// the search runs it once more on each cofactor it reports.
#pragma once

#include "mp/mp_types.h"

// True when n is 2, or odd, at least 3, and passes both tests below. False for
// every n below 2 and every other even n.
bool mp_is_bpsw_prp(const mp_int& n);

// For odd n >= 3 with n - 1 = d 2^s, d odd: 2^d = 1 (mod n), or 2^(d 2^r) = -1
// (mod n) for some 0 <= r < s.
bool mp_is_strong_psp2(const mp_int& n);

// For odd n >= 3: D is the first of 5, -7, 9, -11, .. with Jacobi symbol (D / n) =
// -1, P = 1, Q = (1 - D) / 4; with n + 1 = d 2^s, d odd, the Lucas sequences give
// U_d = 0 (mod n), or V_(d 2^r) = 0 (mod n) for some 0 <= r < s. False for a perfect
// square (it has no such D) and when some D of the search shares a factor with n
// (unless n is |D| itself, a prime).
bool mp_is_strong_lucas_prp(const mp_int& n);
