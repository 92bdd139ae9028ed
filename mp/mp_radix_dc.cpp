// Divide-and-conquer radix output for long numbers: split the number by the
// largest power radix^(2^n) not above its square root, write quotient and
// remainder as blocks of fixed width, and recurse down to blocks of at most four
// digits, which are written with 128-bit arithmetic.
#include "mp/mp_base.h"
#include "mp/mp_radix_digits.h"
#include "mp/mp_temporaries.h"

namespace {

constexpr int32_t MAX_LEVEL = 32;

// The working state of one conversion.
struct DcState {
  std::string& s;
  size_t pos;               // index of the next character to write
  const char* alphabet;
  RadixDivider by_radix;
  int32_t small_level;      // the highest level whose power fits two digits
  const mp_int* powers;     // powers[m] = radix^(2^m)
  mp_int* quotients;        // quotients[m], remainders[m]: the division of a block
  mp_int* remainders;       // of level m, reused by every block of that level
  bool started;             // a non-zero digit has been written
};

void put(DcState& st, char c) { st.s[st.pos++] = c; }

void dc_pad(DcState& st, int32_t count) {
  for (int32_t i = 0; i < count; ++i) put(st, '0');
}

// The value of a number of at most four digits.
unsigned __int128 small_value(const mp_int& x) {
  unsigned __int128 v = 0;
  for (int32_t i = x.used - 1; i >= 0; --i) v = (v << DIGIT_BIT) | x.pdigits[i];
  return v;
}

// The 2^(m+1) digits of a block value v of level m <= small level, leading zeros
// included, into text. Above the levels whose power fits one digit the block is
// split by its power in 128-bit arithmetic; below, the two halves fit one digit
// each and their digits are formed side by side, so that the divisions overlap.
void form_digits(const DcState& st, unsigned __int128 v, int32_t m, char* text) {
  const uint64_t power = static_cast<uint64_t>(small_value(st.powers[m]));
  const int32_t half = int32_t{1} << m;
  if (power > MP_MASK) {
    form_digits(st, v / power, m - 1, text);
    form_digits(st, v % power, m - 1, text + half);
    return;
  }
  const uint64_t v64 = static_cast<uint64_t>(v);  // below power^2 < 2^62
  mp_digit high = static_cast<mp_digit>(v64 / power);
  mp_digit low = static_cast<mp_digit>(v64 % power);
  for (int32_t i = half - 1; i >= 0; --i) {
    text[i] = st.alphabet[st.by_radix.divide(high, high)];
    text[half + i] = st.alphabet[st.by_radix.divide(low, low)];
  }
}

// A block x of level m <= small level (its power below 2^62, so the block below
// 2^124): written without the digits before the first non-zero digit of the text.
void dc_small_block(DcState& st, const mp_int& x, int32_t m) {
  const unsigned __int128 power = small_value(st.powers[m]);
  if (x.used > 4) throw MPXRange("s_mp_radix_astr: internal error");
  const unsigned __int128 v = small_value(x);
  if (v >= power * power) throw MPXRange("s_mp_radix_astr: internal error");
  const int32_t width = int32_t{2} << m;  // a power of two with radix^width < 2^124
  char text[64];
  form_digits(st, v, m, text);
  int32_t i = 0;
  if (!st.started) {
    while (i < width && text[i] == '0') ++i;
    st.started = i < width;
  }
  for (; i < width; ++i) put(st, text[i]);
}

// Writes block x of level m (x < radix^(2^(m+1))) in 2^(m+1) digits once started.
void dc_convert(DcState& st, const mp_int& x, int32_t m) {
  if (mp_error != 0) return;
  if (m <= st.small_level) {
    dc_small_block(st, x, m);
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
  if (mp_error != 0) return;
  mp_temporaries<1> temps;
  mp_int& t = temps.v[0];
  mp_init(t);
  if (mp_error != 0) return;
  mp_abs(a, t);
  if (mp_error != 0) return;

  // The small level: the highest level m whose power radix^(2^m) fits two digits,
  // so that its blocks fit 128-bit arithmetic (bound is radix^(2^(small + 1))).
  int32_t small = 0;
  for (unsigned __int128 bound = uint64_t{radix} * radix; bound < (uint64_t{1} << (2 * DIGIT_BIT)); bound *= bound)
    ++small;
  mp_temporaries<2 * (MAX_LEVEL + 1)> block_table;
  mp_int* const quotients = block_table.v.data();
  mp_int* const remainders = quotients + MAX_LEVEL + 1;

  s.assign(static_cast<size_t>(size), '\0');
  DcState st{s,
             0,
             mp_uppercase ? "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" : "0123456789abcdefghijklmnopqrstuvwxyz",
             RadixDivider(radix),
             small,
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
    if (mp_error != 0) break;
    n = k;
  }
  for (int32_t m = small + 1; m <= n; ++m) mp_init2(quotients[m], remainders[m]);
  dc_convert(st, t, n);

  if (mp_error != 0)
    s.clear();
  else
    s.resize(st.pos);
}
