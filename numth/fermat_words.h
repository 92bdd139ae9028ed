// The base-2 Fermat test on 64-bit words, for moduli of up to 1024 bits: the
// left-to-right exponentiation in Montgomery form of mp_is_psp2, in loops of fixed
// length over 64-bit words (R = 2^(64 k)). Its answers are those of the 31-bit
// digit loop; it exists for speed, since every member test of the search runs it.
#pragma once

#include <cstdint>

#include "mp/mp_types.h"

constexpr int32_t FERMAT_WORDS_MAX_BITS = 1024;

// 2^(q-1) = 1 (mod q) for an odd q from 3 to 2^1024 - 1.
bool fermat2_words(const mp_int& q);
