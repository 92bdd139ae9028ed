// Digit characters to 64-bit words: word-sized groups folded in one at a time, and
// above mp_read_dc_cutoff the divide-and-conquer split at powers of the radix,
// hi * radix^L + lo, with the powers radix^(e 2^k) formed once by squaring.
#include "mp/internal/text_words.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <immintrin.h>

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

// w := w * b + c (n words); returns the word above. The products are independent;
// only the additions of each high half to the next low half form a carry chain.
mp_word mul_add_1(mp_word* w, int32_t n, mp_word b, mp_word c) {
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
