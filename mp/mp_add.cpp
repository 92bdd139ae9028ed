// Addition, subtraction and arithmetic with one digit.
#include <cstring>

#include "mp/mp_base.h"
#include "mp/mp_digits.h"
#include "mp/mp_temporaries.h"

namespace {

void zero_range(mp_int& z, int32_t from, int32_t to) {
  if (to > from) std::memset(z.pdigits + from, 0, static_cast<size_t>(to - from) * sizeof(mp_digit));
}

// A sign-stripped copy of a's record that shares its digits; never released.
mp_int magnitude_view(const mp_int& a) {
  mp_int t = a;
  t.sign = 0;
  return t;
}

// The digits d[0..n-1] as a number, modulo m (2 <= m < 2^31). Three digits are
// folded in per reduction, w B^3 + d2 B^2 + d1 B + d0 = w b3 + d2 b2 + d1 b1 + d0
// (mod m) with bk = B^k mod m: each term is below 2^62, the sum below 2^64, and
// the products do not wait for each other.
uint32_t digits_mod(const mp_digit* d, int32_t n, uint32_t m) {
  const mp_digit_divider divider(m);
  const uint64_t b1 = divider.remainder(uint64_t{1} << DIGIT_BIT);
  const uint64_t b2 = divider.remainder(b1 * b1);
  const uint64_t b3 = divider.remainder(b1 * b2);
  uint64_t w = 0;
  int32_t i = n - 1;
  for (; (i + 1) % 3 != 0; --i) w = divider.remainder((w << DIGIT_BIT) | d[i]);
  for (; i >= 2; i -= 3) w = divider.remainder(w * b3 + d[i] * b2 + d[i - 1] * b1 + d[i - 2]);
  return static_cast<uint32_t>(w);
}

}  // namespace

void s_mp_add(const mp_int& a, const mp_int& b, mp_int& z) {
  if (mp_error != 0) return;
  const mp_int& x = a.used >= b.used ? a : b;  // the longer operand
  int32_t max = x.used;
  int32_t min = a.used >= b.used ? b.used : a.used;
  if (z.alloc < max + 1) {
    mp_grow(z, max + 1);
    if (mp_error != 0) return;
  }
  // Looked up after the growth: z may be a or b.
  const mp_digit* pa = a.pdigits;
  const mp_digit* pb = b.pdigits;
  const mp_digit* px = x.pdigits;
  mp_digit* pz = z.pdigits;
  int32_t old = z.used;
  z.used = max + 1;
  mp_digit carry = 0;
  int32_t i = 0;
  for (; i < min; ++i) {
    mp_digit s = pa[i] + pb[i] + carry;
    pz[i] = s & MP_MASK;
    carry = s >> DIGIT_BIT;
  }
  for (; i < max; ++i) {
    mp_digit s = px[i] + carry;
    pz[i] = s & MP_MASK;
    carry = s >> DIGIT_BIT;
  }
  pz[max] = carry;
  zero_range(z, max + 1, old);
  mp_clamp(z);
}

void s_mp_sub(const mp_int& a, const mp_int& b, mp_int& z) {
  if (mp_error != 0) return;
  MP_ASSERT(mp_cmp_mag(a, b) != -1, "|a| >= |b| in s_mp_sub");
  int32_t max = a.used, min = b.used;
  if (z.alloc < max) {
    mp_grow(z, max);
    if (mp_error != 0) return;
  }
  const mp_digit* pa = a.pdigits;
  const mp_digit* pb = b.pdigits;
  mp_digit* pz = z.pdigits;
  int32_t old = z.used;
  z.used = max;
  mp_digit borrow = 0;
  int32_t i = 0;
  for (; i < min; ++i) {
    mp_digit d = pa[i] - pb[i] - borrow;
    pz[i] = d & MP_MASK;
    borrow = d >> DIGIT_BIT;
  }
  for (; i < max; ++i) {
    mp_digit d = pa[i] - borrow;
    pz[i] = d & MP_MASK;
    borrow = d >> DIGIT_BIT;
  }
  zero_range(z, max, old);
  mp_clamp(z);
}

void mp_add(const mp_int& a, const mp_int& b, mp_int& z) {
  if (mp_error != 0) return;
  if (a.used == 0) {
    mp_copy(b, z);
    return;
  }
  if (b.used == 0) {
    mp_copy(a, z);
    return;
  }
  if (a.sign == b.sign) {
    z.sign = a.sign;
    s_mp_add(a, b, z);
    return;
  }
  switch (mp_cmp_mag(a, b)) {
    case 0: mp_zero(z); break;
    case -1: z.sign = b.sign; s_mp_sub(b, a, z); break;
    default: z.sign = a.sign; s_mp_sub(a, b, z); break;
  }
}

void mp_sub(const mp_int& a, const mp_int& b, mp_int& z) {
  if (mp_error != 0) return;
  if (a.sign != b.sign) {
    z.sign = a.sign;
    s_mp_add(a, b, z);
    return;
  }
  switch (mp_cmp_mag(a, b)) {
    case 0: mp_zero(z); break;
    case 1: z.sign = a.sign; s_mp_sub(a, b, z); break;
    default: z.sign = 1 - a.sign; s_mp_sub(b, a, z); break;
  }
}

void s_mp_add_d(const mp_int& a, mp_digit b, mp_int& z) {
  if (mp_error != 0) return;
  if (z.alloc < a.used + 1) {
    mp_grow(z, a.used + 1);
    if (mp_error != 0) return;
  }
  if (a.sign && (a.used > 1 || a.pdigits[0] >= b)) {
    mp_sub_d(magnitude_view(a), b, z);
    if (mp_error != 0) return;
    z.sign = 1;
    mp_clamp(z);
    return;
  }
  int32_t old = z.used;
  const mp_digit* pa = a.pdigits;
  mp_digit* pz = z.pdigits;
  int32_t used = a.used;
  bool negative = a.sign != 0;  // read before z, which may be a, takes its sign
  z.sign = 0;
  if (!negative) {
    mp_digit s = pa[0] + b;
    pz[0] = s & MP_MASK;
    mp_digit carry = s >> DIGIT_BIT;
    int32_t i = 1;
    for (; carry != 0 && i < used; ++i) {
      s = pa[i] + carry;
      pz[i] = s & MP_MASK;
      carry = s >> DIGIT_BIT;
    }
    if (i < used && pz != pa) std::memcpy(pz + i, pa + i, static_cast<size_t>(used - i) * sizeof(mp_digit));
    if (used == 0) {
      z.used = 1;
    } else {
      pz[used] = carry;
      z.used = used + 1;
    }
  } else {
    z.used = 1;
    pz[0] = b - pa[0];
  }
  zero_range(z, z.used, old);
  mp_clamp(z);
}

void mp_add_d(const mp_int& a, mp_digit b, mp_int& z) {
  if (b == 0)
    mp_copy(a, z);
  else
    s_mp_add_d(a, b, z);
}

void mp_sub_d(const mp_int& a, mp_digit b, mp_int& z) {
  if (mp_error != 0) return;
  if (z.alloc < a.used + 1) {
    mp_grow(z, a.used + 1);
    if (mp_error != 0) return;
  }
  if (a.sign) {
    s_mp_add_d(magnitude_view(a), b, z);
    if (mp_error != 0) return;
    mp_clamp(z);
    z.sign = 1;
    return;
  }
  int32_t old = z.used;
  const mp_digit* pa = a.pdigits;
  mp_digit* pz = z.pdigits;
  int32_t used = a.used;
  if (used == 0 || (used == 1 && pa[0] <= b)) {
    pz[0] = b - pa[0];
    z.sign = 1;
    z.used = 1;
  } else {
    z.sign = 0;
    z.used = used;
    mp_digit borrow = b;
    int32_t i = 0;
    for (; borrow != 0 && i < used; ++i) {
      mp_digit d = pa[i] - borrow;
      pz[i] = d & MP_MASK;
      borrow = d >> DIGIT_BIT;
    }
    if (i < used && pz != pa) std::memcpy(pz + i, pa + i, static_cast<size_t>(used - i) * sizeof(mp_digit));
  }
  zero_range(z, z.used, old);
  mp_clamp(z);
}

void mp_inc(mp_int& a) { s_mp_add_d(a, 1, a); }

void mp_dec(mp_int& a) { mp_sub_d(a, 1, a); }

void mp_mul_d(const mp_int& a, mp_digit b, mp_int& z) {
  if (mp_error != 0) return;
  if (a.used == 0 || b == 0) {
    mp_zero(z);
    return;
  }
  if (b == 1) {
    mp_copy(a, z);
    return;
  }
  int32_t used = a.used;
  if (z.alloc < used + 1) {
    mp_grow(z, used + 1);
    if (mp_error != 0) return;
  }
  int32_t old = z.used;
  z.sign = a.sign;
  const mp_digit* pa = a.pdigits;
  mp_digit* pz = z.pdigits;
  uint64_t carry = 0;
  for (int32_t i = 0; i < used; ++i) {
    uint64_t w = static_cast<uint64_t>(pa[i]) * b + carry;
    pz[i] = static_cast<mp_digit>(w) & MP_MASK;
    carry = w >> DIGIT_BIT;
  }
  pz[used] = static_cast<mp_digit>(carry);
  z.used = used + 1;
  zero_range(z, used + 1, old);
  mp_clamp(z);
}

void s_mp_div_d(const mp_int& a, mp_digit b, mp_int* q, mp_digit& r) {
  if (b == 0) throw MPXRange("s_mp_div_d: b=0");
  if (b == 1 || a.used == 0) {
    r = 0;
    if (q) mp_copy(a, *q);
    return;
  }
  int32_t k;
  if (is_pow2_32(static_cast<int32_t>(b), k) && k >= 1) {
    r = a.pdigits[0] & (b - 1);
    if (q) mp_shr(a, k, *q);
    return;
  }
  if (mp_error != 0) return;
  int32_t used = a.used;
  mp_int t;
  mp_init_size(t, used);
  if (mp_error != 0) return;
  t.used = used;
  t.sign = a.sign;
  const mp_digit* pa = a.pdigits;
  mp_digit* pt = t.pdigits;
  const mp_digit_divider divider(b);
  mp_digit w = 0;  // below b, so every step's quotient fits a digit
  for (int32_t i = used - 1; i >= 0; --i) w = divider.divide((static_cast<uint64_t>(w) << DIGIT_BIT) | pa[i], pt[i]);
  r = w;
  if (q) {
    mp_clamp(t);
    mp_exch(t, *q);
  }
  mp_clear(t);
}

void s_mp_mod_int(const mp_int& a, int32_t b, int32_t& r) {
  if (mp_error != 0) return;
  uint32_t m = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
  if (m == 0) throw MPXRange("s_mp_mod_int: b=0");
  if (m == 1 || a.used == 0) {
    r = 0;
    return;
  }
  uint32_t v;
  int32_t x;
  if ((m & (m - 1)) == 0) {
    int32_t low = mp_get_int(a);
    v = (low < 0 ? 0u - static_cast<uint32_t>(low) : static_cast<uint32_t>(low)) & (m - 1);
  } else if (mp_is_longint(a, x)) {
    v = (x < 0 ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x)) % m;
  } else {
    v = digits_mod(a.pdigits, a.used, m);
  }
  // Floored remainder: the sign of b. Computed in 64 bits, since b may be -2^31.
  int64_t s = v;
  if (s != 0) {
    if (a.sign) s = -s;
    if ((s < 0) != (b < 0)) s += b;
  }
  r = static_cast<int32_t>(s);
}

void mp_mod_int(const mp_int& a, int32_t b, int32_t& r) { s_mp_mod_int(a, b, r); }

void mp_mod_2k(const mp_int& a, int32_t k, mp_int& r) {
  s_mp_mod_2k(a, k, r);
  if (mp_error != 0 || r.sign == 0) return;
  mp_temporaries<1> temps;
  mp_int& t = temps.v[0];
  mp_init(t);
  mp_set_pow2(t, k);
  mp_add(r, t, r);
}
