// Internal to the library, not installed: the value of a run of digit characters of
// one radix, formed on 64-bit words (mp/internal/words.h). Below
// mp_read_dc_cutoff the digits are folded in one word-sized group at a time
// (quadratic); from it on the run is split in two at a power of the radix, the
// halves converted recursively and joined by one product (divide and conquer).
#pragma once

#include <cstdint>

#include "mp/internal/words.h"

// A run of n digit characters s[0 .. n) of one radix, most significant first;
// value_of maps every character of the run to its digit value, below radix.
struct mpw_text {
  const char* s;
  int32_t n;
  uint16_t radix;
  const uint8_t* value_of;
};

// Words that hold the value of any run of n digits of the radix.
int32_t mpw_text_words(int32_t n, uint16_t radix);
// Words of scratch that mpw_from_text needs for a run of n digits.
int64_t mpw_from_text_scratch(int32_t n, uint16_t radix);
// w[0 .. mpw_text_words(t.n, t.radix)) := the value of the run; scratch of
// mpw_from_text_scratch words, apart from w.
void mpw_from_text(mp_word* w, const mpw_text& t, mp_word* scratch);
