// Internal to the library, not installed: text to 64-bit words (mp/internal/words.h)
// and back. The value of a run of digit characters is formed below
// mp_read_dc_cutoff by folding in one word-sized group of digits at a time
// (quadratic); from it on the run is split in two at a power of the radix, the
// halves converted recursively and joined by one product (divide and conquer).
// The digits of words are split off one word-sized group at a time.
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

// The digits of the value of w[0 .. n) in the radix, least significant first:
// out[0 .. count), count the smaller of room and the number of digits of the
// value (0 for zero), with the characters of alphabet. w is destroyed.
int32_t mpw_to_text_low_first(mp_word* w, int32_t n, uint16_t radix, const char* alphabet, char* out,
                              int32_t room);
