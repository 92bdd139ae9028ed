// Divide-and-conquer radix output for long numbers: split the number by the
// largest power radix^(2^n) not above its square root, write quotient and
// remainder as blocks of fixed width, and recurse down to blocks of at most 16
// pieces (a piece being the longest run of digits whose power fits one digit),
// which are written directly.
#include <algorithm>

#include "mp/internal/radix_dc.h"
#include "mp/internal/temporaries.h"
#include "mp/internal/text_words.h"
#include "mp/mp_base.h"

namespace {

constexpr int32_t MAX_LEVEL = 32;

// The working state of one conversion.
struct DcState {
  std::string& s;
  size_t pos;            // index of the next character to write
  const char* alphabet;
  uint16_t radix;
  int32_t leaf_level;    // blocks below this level are written directly
  const mp_int* powers;  // powers[m] = radix^(2^m)
  mp_int* quotients;     // quotients[m], remainders[m]: the division of a block
  mp_int* remainders;    // of level m, reused by every block of that level
  bool started;          // a non-zero digit has been written
};

// Leaf blocks hold up to 2^LEAF_SPAN pieces, a piece being the longest run of
// digits whose power fits one digit: at most 256 digits, eight words.
constexpr int32_t LEAF_SPAN = 4;
constexpr int32_t MAX_LEAF_WIDTH = 256;
constexpr int32_t MAX_LEAF_WORDS = 8;

void put(DcState& st, char c) { st.s[st.pos++] = c; }

void dc_pad(DcState& st, int32_t count) {
  for (int32_t i = 0; i < count; ++i) put(st, '0');
}

// A leaf block x of level m: its digits, split off word-sized groups at a time
// (mp/internal/text_words.cpp), are written in 2^(m+1) places once started and
// without the zeros before the first non-zero digit of the text otherwise. A block
// that does not fit its width breaks the block invariant.
void dc_leaf(DcState& st, const mp_int& x, int32_t m) {
  const int32_t width = int32_t{2} << m;
  const int32_t words = mpw_words_for_digits(x.used);
  if (words > MAX_LEAF_WORDS) throw MPXRange("s_mp_radix_astr: internal error");
  mp_word w[MAX_LEAF_WORDS];
  mpw_pack(w, x.pdigits, x.used);
  char text[MAX_LEAF_WIDTH + 1];
  const int32_t count = mpw_to_text_low_first(w, words, st.radix, st.alphabet, text, width + 1);
  if (count > width) throw MPXRange("s_mp_radix_astr: internal error");
  if (st.started) dc_pad(st, width - count);
  st.started = st.started || count > 0;
  for (int32_t i = count - 1; i >= 0; --i) put(st, text[i]);
}

// Writes block x of level m (x < radix^(2^(m+1))) in 2^(m+1) digits once started.
void dc_convert(DcState& st, const mp_int& x, int32_t m) {
  if (m < st.leaf_level) {
    dc_leaf(st, x, m);
    return;
  }
  mp_int& q = st.quotients[m];
  mp_int& r = st.remainders[m];
  s_mp_divrem(x, st.powers[m], &q, &r);
  const int32_t half = int32_t{1} << m;
  if (q.used > 0)
    dc_convert(st, q, m - 1);
  else if (st.started)
    dc_pad(st, half);
  if (r.used > 0)
    dc_convert(st, r, m - 1);
  else if (st.started)
    dc_pad(st, half);
}

}  // namespace

void s_mp_radix_astr_dc(const mp_int& a, uint16_t radix, bool plus, std::string& s, int32_t size) {
  mp_temporaries<MAX_LEVEL + 1> power_table;
  std::array<mp_int, MAX_LEVEL + 1>& powers = power_table.v;
  mp_init_multi(powers);
  mp_temporaries<1> temps;
  mp_int& t = temps.v[0];
  mp_init(t);
  mp_abs(a, t);

  // The piece level: the highest level m whose power radix^(2^m) fits one digit.
  int32_t piece_level = 0;
  for (uint64_t piece_power = radix; piece_power * piece_power <= MP_MASK; piece_power *= piece_power) ++piece_level;
  mp_temporaries<2 * (MAX_LEVEL + 1)> block_table;
  mp_int* const quotients = block_table.v.data();
  mp_int* const remainders = quotients + MAX_LEVEL + 1;

  s.assign(static_cast<size_t>(size), '\0');
  DcState st{s,
             0,
             mp_uppercase ? "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" : "0123456789abcdefghijklmnopqrstuvwxyz",
             radix,
             piece_level + LEAF_SPAN,
             powers.data(),
             quotients,
             remainders,
             false};
  if (a.sign != 0)
    put(st, '-');
  else if (plus)
    put(st, '+');

  // Top level n: the first whose power has more than (bits + 1) / 2 bits, so that
  // t < 2^bits <= powers[n]^2.
  const int32_t bits = mp_bitsize(t);
  mp_set(powers[0], radix);
  int32_t n = 0;
  for (int32_t k = 1; k <= MAX_LEVEL; ++k) {
    if (2 * mp_bitsize(powers[k - 1]) > bits + 1) break;
    mp_sqr(powers[k - 1], powers[k]);
    n = k;
  }
  for (int32_t m = st.leaf_level; m <= n; ++m) mp_init2(quotients[m], remainders[m]);
  dc_convert(st, t, n);

  s.resize(st.pos);
}
