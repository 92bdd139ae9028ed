// The base-2 Fermat test on 64-bit words: the left-to-right exponentiation in
// Montgomery form of mp_is_psp2 with R = 2^(64 k) for a modulus of k words. Its
// answers are those of the digit-level loop; it exists for speed, since every
// member test of the search runs it.
#pragma once

#include "mp/mp_types.h"

// 2^(q-1) = 1 (mod q) for an odd q >= 3. Squares with the word-level products of
// mp_sqr; reduces word by word, or for moduli from mp_redc_mul_cutoff digits by
// products. Its one block of scratch raises MPXMemory "mp_init_prim: alloc" when
// it cannot be had.
bool fermat2_words(const mp_int& q);
