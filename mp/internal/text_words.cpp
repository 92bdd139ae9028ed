// Digit characters to 64-bit words: word-sized groups folded in one at a time, and
// above mp_read_dc_cutoff the divide-and-conquer split at powers of the radix,
// hi * radix^L + lo, with the powers radix^(e 2^k) formed once by squaring.
#include "mp/internal/text_words.h"

#include <algorithm>
#include <array>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "mp/internal/digits.h"
#include "mp/internal/division.h"
#include "mp/mp_types.h"

namespace {

// The largest power of the radix that fits one word, radix^e, and e.
struct Group {
  mp_word power = 1;
  int32_t exponent = 0;
};

constexpr std::array<Group, 37> GROUPS = [] {
  std::array<Group, 37> groups{};
  for (uint16_t radix = 2; radix <= 36; ++radix) {
    Group& g = groups[radix];
    while (g.power <= UINT64_MAX / radix) {
      g.power *= radix;
      ++g.exponent;
    }
  }
  return groups;
}();

// The value of s[0 .. len), len <= the group exponent: two characters per step in
// two independent halves joined at the end, so that the multiply-adds overlap.
mp_word group_value(const char* s, int32_t len, const mpw_text& t) {
  const mp_word radix = t.radix, square = radix * radix;
  const auto value = [&](int32_t i) -> mp_word { return t.value_of[static_cast<unsigned char>(s[i])]; };
  const int32_t half = len / 2;
  mp_word high = 0, low = 0, scale = 1;
  int32_t i = 0;
  if (half % 2 != 0) high = value(i++);
  for (; i < half; i += 2) high = high * square + (value(i) * radix + value(i + 1));
  if ((len - half) % 2 != 0) {
    low = value(i++);
    scale = radix;
  }
  for (; i < len; i += 2) {
    low = low * square + (value(i) * radix + value(i + 1));
    scale *= square;
  }
  return high * scale + low;
}

// For a radix up to 10, whose digits are the characters '0' + value: the value of
// eight characters at s at once, pairs, then quadruples, then the whole joined
// within one word (the first character the most significant).
mp_word eight_values(const char* s, mp_word radix) {
  mp_word x;
  std::memcpy(&x, s, sizeof x);
  x -= 0x3030303030303030;
  x = (x * (radix << 8 | 1)) >> 8 & 0x00FF00FF00FF00FF;
  x = (x * (radix * radix << 16 | 1)) >> 16 & 0x0000FFFF0000FFFF;
  return (x * (radix * radix * radix * radix << 32 | 1)) >> 32;
}

// The value of s[0 .. len) for a radix up to 10, eight characters at a time.
mp_word small_radix_group_value(const char* s, int32_t len, const mpw_text& t) {
  const mp_word radix = t.radix;
  const mp_word eighth = radix * radix * radix * radix * radix * radix * radix * radix;
  int32_t i = len % 8;
  mp_word v = 0;
  for (int32_t j = 0; j < i; ++j) v = v * radix + static_cast<mp_word>(s[j] - '0');
  for (; i < len; i += 8) v = v * eighth + eight_values(s + i, radix);
  return v;
}

// w := w * b + c (n words); returns the word above. On x86-64 the products are
// independent and only the additions of each high half to the next low half form
// a carry chain, one add-with-carry per word.
mp_word mul_add_1(mp_word* w, int32_t n, mp_word b, mp_word c) {
#if defined(__x86_64__)
  using u128 = unsigned __int128;
  unsigned long long high = c;
  unsigned char carry = 0;
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const u128 p0 = static_cast<u128>(w[i]) * b, p1 = static_cast<u128>(w[i + 1]) * b;
    const u128 p2 = static_cast<u128>(w[i + 2]) * b, p3 = static_cast<u128>(w[i + 3]) * b;
    unsigned long long r0, r1, r2, r3;
    carry = _addcarry_u64(carry, static_cast<mp_word>(p0), high, &r0);
    carry = _addcarry_u64(carry, static_cast<mp_word>(p1), static_cast<mp_word>(p0 >> 64), &r1);
    carry = _addcarry_u64(carry, static_cast<mp_word>(p2), static_cast<mp_word>(p1 >> 64), &r2);
    carry = _addcarry_u64(carry, static_cast<mp_word>(p3), static_cast<mp_word>(p2 >> 64), &r3);
    w[i] = r0;
    w[i + 1] = r1;
    w[i + 2] = r2;
    w[i + 3] = r3;
    high = static_cast<mp_word>(p3 >> 64);
  }
  for (; i < n; ++i) {
    const u128 p = static_cast<u128>(w[i]) * b;
    unsigned long long r;
    carry = _addcarry_u64(carry, static_cast<mp_word>(p), high, &r);
    w[i] = r;
    high = static_cast<mp_word>(p >> 64);
  }
  return high + carry;
#else
  const mp_word high = mpw_mul_1(w, w, n, b);
  return high + mpw_add_1(w, w, n, c);
#endif
}

// w[0 .. ceil(n / e)) := the value of s[0 .. n), one group of e digits at a time.
void from_text_basecase(mp_word* w, const char* s, int32_t n, const mpw_text& t, const Group& g) {
  const auto group_value = t.radix <= 10 ? small_radix_group_value : ::group_value;
  const int32_t groups = (n + g.exponent - 1) / g.exponent;
  const int32_t first = n - (groups - 1) * g.exponent;
  w[0] = group_value(s, first, t);
  int32_t len = 1;
  for (const char* p = s + first; p < s + n; p += g.exponent) {
    w[len] = mul_add_1(w, len, g.power, group_value(p, g.exponent, t));
    ++len;
  }
}

// The conversion of one call: the group, the cutoff and the power table.
struct Converter {
  Converter(const mpw_text* text, uint16_t radix) : t(text), g(GROUPS[radix]), cutoff(mp_read_dc_cutoff) {}

  const mpw_text* t;
  Group g;
  int32_t cutoff;          // digits from which runs are split
  const mp_word* pow[32];  // pow[k] = radix^(e 2^k), of len[k] words, filled by mpw_from_text
  int32_t len[32];

  int32_t words(int32_t n) const { return (n + g.exponent - 1) / g.exponent; }
  bool basecase(int32_t n) const { return n <= g.exponent || mpw_digits_for_words(words(n)) < cutoff; }
  // The level of the split of a run of n digits: the largest k with e 2^k < n.
  int level(int32_t n) const {
    int k = 0;
    while (int64_t{g.exponent} << (k + 1) < n) ++k;
    return k;
  }
  // Scratch of convert for a run of n digits (the larger half decides).
  int64_t scratch(int32_t n) const {
    if (basecase(n)) return 0;
    const int k = level(n);
    const int32_t low = g.exponent << k;
    const int32_t hn = words(n - low);
    return words(low) + hn + std::max(scratch(low), mpw_mul_scratch(hn, int32_t{1} << k));
  }

  // w[0 .. words(n)) := the value of s[0 .. n).
  void convert(mp_word* w, const char* s, int32_t n, mp_word* scratch) const {
    if (basecase(n)) {
      from_text_basecase(w, s, n, *t, g);
      return;
    }
    const int k = level(n);
    const int32_t low = g.exponent << k;
    const int32_t ln = words(low), hn = words(n - low), wn = words(n);
    mp_word* const lo = scratch;
    mp_word* const hi = lo + ln;
    mp_word* const rest = hi + hn;
    convert(lo, s + n - low, low, rest);
    convert(hi, s, n - low, rest);
    mpw_mul(w, hi, hn, pow[k], len[k], rest);
    mpw_zero(w + hn + len[k], wn - hn - len[k]);
    mpw_add(w, w, wn, lo, ln);  // no carry: the value fits wn words
  }
};

}  // namespace

int32_t mpw_text_words(int32_t n, uint16_t radix) {
  return (n + GROUPS[radix].exponent - 1) / GROUPS[radix].exponent;
}

int64_t mpw_from_text_scratch(int32_t n, uint16_t radix) {
  const Converter c(nullptr, radix);
  if (c.basecase(n)) return 0;
  // The powers up to the top level, 2^k words each, then the larger of the
  // conversion's scratch and the last squaring's.
  const int top = c.level(n);
  return (int64_t{2} << top) + std::max(c.scratch(n), mpw_mul_scratch(int32_t{1} << top, int32_t{1} << top));
}

void mpw_from_text(mp_word* w, const mpw_text& t, mp_word* scratch) {
  Converter c(&t, t.radix);
  if (c.basecase(t.n)) {
    from_text_basecase(w, t.s, t.n, t, c.g);
    return;
  }
  const int top = c.level(t.n);
  mp_word* table = scratch;
  mp_word* const rest = scratch + (int64_t{2} << top);
  table[0] = c.g.power;
  c.pow[0] = table;
  c.len[0] = 1;
  for (int k = 1; k <= top; ++k) {
    mp_word* const next = table + (int64_t{1} << (k - 1));  // room for 2^k words
    mpw_sqr(next, c.pow[k - 1], c.len[k - 1], rest);
    c.pow[k] = next;
    c.len[k] = mpw_normalized(next, 2 * c.len[k - 1]);
    table = next;
  }
  c.convert(w, t.s, t.n, rest);
}

namespace {

// The digits of w for a radix 2^b: b bits each, read straight from the words.
int32_t pow2_digits_low_first(const mp_word* w, int32_t n, int b, const char* alphabet, char* out, int32_t room) {
  n = mpw_normalized(w, n);
  const int64_t bits = mpw_bit_length(w, n);
  const int32_t count = static_cast<int32_t>(std::min<int64_t>((bits + b - 1) / b, room));
  const mp_word mask = (mp_word{1} << b) - 1;
  for (int32_t j = 0; j < count; ++j) {
    const int64_t at = int64_t{j} * b;
    const int32_t i = static_cast<int32_t>(at / WORD_BITS);
    const int off = static_cast<int>(at % WORD_BITS);
    mp_word v = w[i] >> off;
    if (off + b > WORD_BITS && i + 1 < n) v |= w[i + 1] << (WORD_BITS - off);
    out[j] = alphabet[v & mask];
  }
  return count;
}

// The digits of a piece two at a time: p mod radix^2 by a reciprocal, then its two
// digits by a multiplication, (v * ceil(2^24 / radix)) >> 24 being v div radix for
// every v below radix^2 <= 1296.
struct Pairs {
  Pairs(uint16_t radix, const char* alphabet)
      : r(radix), magic(((uint32_t{1} << 24) + radix - 1) / radix), by_square(uint32_t{radix} * radix),
        alphabet(alphabet) {}
  // out[0 .. count) := the count lowest digits of p, least significant first.
  void write(mp_digit p, int32_t count, char* out) const {
    int32_t j = 0;
    for (; j + 2 <= count; j += 2) {
      mp_digit pair = by_square.divide(p, p);
      const uint32_t high = (pair * magic) >> 24;
      out[j] = alphabet[pair - high * r];
      out[j + 1] = alphabet[high];
    }
    if (j < count) out[j] = alphabet[p];  // p < radix: the piece has count digits
  }
  uint32_t r;
  uint32_t magic;
  mpd_divider by_square;
  const char* alphabet;
};

}  // namespace

int32_t mpw_to_text_low_first(mp_word* w, int32_t n, uint16_t radix, const char* alphabet, char* out,
                              int32_t room) {
  if ((radix & (radix - 1)) == 0) return pow2_digits_low_first(w, n, __builtin_ctz(radix), alphabet, out, room);
  // Each group of e digits splits into three pieces below radix^e31, each of which
  // fits a digit (e < 3 e31); the pieces' digits come two at a time, from
  // independent chains of divisions by radix^2.
  const Group& g = GROUPS[radix];
  const mpw_divisor_1 by_group(g.power);
  const mpd_divider by_piece(static_cast<uint32_t>(mp_radix_power[radix]));
  const Pairs pairs(radix, alphabet);
  const int32_t e31 = mp_radix_exponent[radix];
  n = mpw_normalized(w, n);
  int32_t count = 0;
  while (n > 0 && count < room) {
    const mp_word group = mpw_divrem_1(w, w, n, by_group);
    n = mpw_normalized(w, n);
    uint64_t rest, top;
    const auto low = static_cast<mp_digit>(by_piece.divide_word(group, rest));
    const auto mid = static_cast<mp_digit>(by_piece.divide_word(rest, top));
    char digits[64];
    pairs.write(low, e31, digits);
    pairs.write(mid, e31, digits + e31);
    pairs.write(static_cast<mp_digit>(top), g.exponent - 2 * e31, digits + 2 * e31);
    int32_t len = g.exponent;
    if (n == 0) {  // the most significant group: no leading zeros
      while (len > 0 && digits[len - 1] == '0') --len;
    }
    len = std::min(len, room - count);
    std::memcpy(out + count, digits, static_cast<size_t>(len));
    count += len;
  }
  return count;
}
