// The loops on 31-bit digits: sums and differences in 32-bit words with the carry
// or borrow in bit 31, products and division steps in 64-bit words.
#include "mp/internal/digits.h"

#include <cstring>

void mpd_zero(mp_digit* r, int32_t n) {
  if (n > 0) std::memset(r, 0, static_cast<size_t>(n) * sizeof(mp_digit));
}

void mpd_copy(mp_digit* r, const mp_digit* a, int32_t n) {
  if (n > 0 && r != a) std::memmove(r, a, static_cast<size_t>(n) * sizeof(mp_digit));
}

int mpd_cmp(const mp_digit* a, const mp_digit* b, int32_t n) {
  for (int32_t i = n - 1; i >= 0; --i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

mp_digit mpd_add_n(mp_digit* r, const mp_digit* a, const mp_digit* b, int32_t n) {
  mp_digit carry = 0;
  for (int32_t i = 0; i < n; ++i) {
    const mp_digit s = a[i] + b[i] + carry;
    r[i] = s & MP_MASK;
    carry = s >> DIGIT_BIT;
  }
  return carry;
}

mp_digit mpd_add(mp_digit* r, const mp_digit* a, int32_t an, const mp_digit* b, int32_t bn) {
  const mp_digit carry = mpd_add_n(r, a, b, bn);
  return mpd_add_1(r + bn, a + bn, an - bn, carry);
}

mp_digit mpd_add_1(mp_digit* r, const mp_digit* a, int32_t n, mp_digit c) {
  int32_t i = 0;
  for (; c != 0 && i < n; ++i) {
    const mp_digit s = a[i] + c;
    r[i] = s & MP_MASK;
    c = s >> DIGIT_BIT;
  }
  mpd_copy(r + i, a + i, n - i);
  return c;
}

mp_digit mpd_sub_n(mp_digit* r, const mp_digit* a, const mp_digit* b, int32_t n) {
  mp_digit borrow = 0;
  for (int32_t i = 0; i < n; ++i) {
    const mp_digit d = a[i] - b[i] - borrow;
    r[i] = d & MP_MASK;
    borrow = d >> DIGIT_BIT;
  }
  return borrow;
}

mp_digit mpd_sub(mp_digit* r, const mp_digit* a, int32_t an, const mp_digit* b, int32_t bn) {
  const mp_digit borrow = mpd_sub_n(r, a, b, bn);
  return mpd_sub_1(r + bn, a + bn, an - bn, borrow);
}

mp_digit mpd_sub_1(mp_digit* r, const mp_digit* a, int32_t n, mp_digit c) {
  int32_t i = 0;
  for (; c != 0 && i < n; ++i) {
    const mp_digit d = a[i] - c;
    r[i] = d & MP_MASK;
    c = d >> DIGIT_BIT;  // any c up to 2^31: a[i] - c wraps exactly when c > a[i]
  }
  mpd_copy(r + i, a + i, n - i);
  return c;
}

mp_digit mpd_mul_1(mp_digit* r, const mp_digit* a, int32_t n, mp_digit b) {
  uint64_t carry = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint64_t w = static_cast<uint64_t>(a[i]) * b + carry;
    r[i] = static_cast<mp_digit>(w) & MP_MASK;
    carry = w >> DIGIT_BIT;
  }
  return static_cast<mp_digit>(carry);
}

mp_digit mpd_addmul_1(mp_digit* r, const mp_digit* a, int32_t n, mp_digit b) {
  uint64_t carry = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint64_t w = static_cast<uint64_t>(a[i]) * b + r[i] + carry;
    r[i] = static_cast<mp_digit>(w) & MP_MASK;
    carry = w >> DIGIT_BIT;
  }
  return static_cast<mp_digit>(carry);
}

mp_digit mpd_submul_1(mp_digit* r, const mp_digit* a, int32_t n, mp_digit b) {
  // One signed carry holds both the high part of the product and the borrow; the
  // arithmetic shift rounds it toward minus infinity.
  int64_t carry = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t d = (r[i] - static_cast<int64_t>(static_cast<uint64_t>(a[i]) * b)) + carry;
    r[i] = static_cast<mp_digit>(d) & MP_MASK;
    carry = d >> DIGIT_BIT;
  }
  return static_cast<mp_digit>(-carry);
}

mp_digit mpd_lshift(mp_digit* r, const mp_digit* a, int32_t n, int s) {
  if (n <= 0) return 0;
  // A shift right by 31 of a 31-bit digit gives 0, so s = 0 needs no case of its own.
  const mp_digit out = a[n - 1] >> (DIGIT_BIT - s);
  for (int32_t i = n - 1; i > 0; --i) r[i] = ((a[i] << s) | (a[i - 1] >> (DIGIT_BIT - s))) & MP_MASK;
  r[0] = (a[0] << s) & MP_MASK;
  return out;
}

mp_digit mpd_rshift(mp_digit* r, const mp_digit* a, int32_t n, int s) {
  if (n <= 0) return 0;
  const mp_digit out = a[0] & ((mp_digit{1} << s) - 1);
  for (int32_t i = 0; i < n - 1; ++i) r[i] = ((a[i] >> s) | (a[i + 1] << (DIGIT_BIT - s))) & MP_MASK;
  r[n - 1] = a[n - 1] >> s;
  return out;
}

mp_digit mpd_divrem_1(mp_digit* q, const mp_digit* a, int32_t n, const mpd_divider& d) {
  mp_digit rem = 0;  // below d, so every step's quotient fits a digit
  for (int32_t i = n - 1; i >= 0; --i) rem = d.divide((static_cast<uint64_t>(rem) << DIGIT_BIT) | a[i], q[i]);
  return rem;
}

namespace {

constexpr int MOD_BLOCK = 16;

// a mod d for short a: three digits are folded in per reduction, w B^3 + a2 B^2 +
// a1 B + a0 being w b3 + a2 b2 + a1 b1 + a0 (mod d) with bk = B^k mod d; each
// term is below 2^62 and the sum below 2^64.
mp_digit mod_short(const mp_digit* a, int32_t n, const mpd_divider& d) {
  const uint64_t b1 = d.remainder(uint64_t{1} << DIGIT_BIT);
  const uint64_t b2 = d.remainder(b1 * b1);
  const uint64_t b3 = d.remainder(b1 * b2);
  uint64_t w = 0;
  int32_t i = n - 1;
  for (; (i + 1) % 3 != 0; --i) w = d.remainder((w << DIGIT_BIT) | a[i]);
  for (; i >= 2; i -= 3) w = d.remainder(w * b3 + a[i] * b2 + a[i - 1] * b1 + a[i - 2]);
  return static_cast<mp_digit>(w);
}

// a mod d for long a, sixteen digits per step: w B^16 + the block is congruent
// to w b16 + the sum of a_t b_t, the sum formed in four 64-bit lanes of four
// products below 2^62 each, independent of w. Only w b16 and one partial reduction
// wait for the step before: w is kept below 11 d (a partial reduction of the low
// word plus the high word times 2^64 mod d), so the step's total stays below 2^67.
mp_digit mod_blocks(const mp_digit* a, int32_t n, const mpd_divider& d) {
  uint32_t b[MOD_BLOCK + 1];  // b[t] = B^t mod d
  b[0] = 1;
  b[1] = static_cast<uint32_t>(d.remainder(uint64_t{1} << DIGIT_BIT));
  for (int t = 2; t <= MOD_BLOCK; ++t)
    b[t] = static_cast<uint32_t>(d.remainder(uint64_t{b[t / 2]} * b[t - t / 2]));
  const uint64_t high_weight = d.remainder(uint64_t{b[2]} << 2);  // 2^64 mod d
  uint64_t w = 0;
  int32_t i = n;
  while (i % MOD_BLOCK != 0) {  // w stays below 3 d, so w * 2^31 fits
    --i;
    w = d.reduce((w << DIGIT_BIT) | a[i]);
  }
  for (i -= MOD_BLOCK; i >= 0; i -= MOD_BLOCK) {
    uint64_t lane[4] = {0, 0, 0, 0};
    for (int t = 0; t < MOD_BLOCK; ++t) lane[t % 4] += uint64_t{a[i + t]} * b[t];
    unsigned __int128 sum = static_cast<unsigned __int128>(w) * b[MOD_BLOCK];
    for (uint64_t s : lane) sum += s;
    w = d.reduce(static_cast<uint64_t>(sum)) + static_cast<uint64_t>(sum >> 64) * high_weight;
  }
  return static_cast<mp_digit>(d.remainder(w));
}

}  // namespace

mp_digit mpd_mod_1(const mp_digit* a, int32_t n, const mpd_divider& d) {
  return n < MPD_MOD_BLOCK_FROM ? mod_short(a, n, d) : mod_blocks(a, n, d);
}
