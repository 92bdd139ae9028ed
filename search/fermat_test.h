// The base-2 Fermat test of the member test, specialised for the cofactor sizes
// the search meets.
#pragma once

#include "mp/mp_types.h"

// True exactly when q is odd, at least 3, and 2^(q-1) = 1 (mod q): the answer of
// mp_is_psp2. Numbers of up to 1024 bits are tested with Montgomery arithmetic on
// 64-bit words in loops of fixed length; longer ones by mp_is_psp2.
bool passes_fermat2(const mp_int& q);
