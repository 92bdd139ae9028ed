// Shifts by digits and bits, doubling and halving, powers of two and single bits.
#include <cstring>

#include "mp/mp_base.h"
#include "mp/mp_temporaries.h"

namespace {

void zero_range(mp_int& z, int32_t from, int32_t to) {
  if (to > from) std::memset(z.pdigits + from, 0, static_cast<size_t>(to - from) * sizeof(mp_digit));
}

void move_digits(mp_digit* to, const mp_digit* from, int32_t count) {
  if (count > 0) std::memmove(to, from, static_cast<size_t>(count) * sizeof(mp_digit));
}

}  // namespace

void mp_lshd(mp_int& a, int32_t cnt) {
  if (mp_error != 0 || cnt <= 0 || a.used == 0) return;
  int64_t n = static_cast<int64_t>(a.used) + cnt;
  if (n > MP_MAXDIGITS) throw MPXMaxDigits("mp_lshd");
  if (n > a.alloc) {
    mp_grow(a, static_cast<int32_t>(n));
    if (mp_error != 0) return;
  }
  move_digits(a.pdigits + cnt, a.pdigits, a.used);
  zero_range(a, 0, cnt);
  a.used = static_cast<int32_t>(n);
}

void mp_lshd2(const mp_int& a, mp_int& b, int32_t cnt) {
  if (mp_error != 0) return;
  if (cnt <= 0 || a.used == 0) {
    mp_copy(a, b);
    return;
  }
  int64_t n = static_cast<int64_t>(a.used) + cnt;
  if (n > MP_MAXDIGITS) throw MPXMaxDigits("mp_lshd2");
  int32_t used = a.used;  // read before b (which may be a) changes
  b.sign = a.sign;
  if (n > b.alloc) {
    mp_grow(b, static_cast<int32_t>(n));
    if (mp_error != 0) return;
  } else if (n < b.used) {
    zero_range(b, static_cast<int32_t>(n), b.used);
  }
  move_digits(b.pdigits + cnt, a.pdigits, used);
  zero_range(b, 0, cnt);
  b.used = static_cast<int32_t>(n);
  mp_clamp(b);
}

void mp_rshd(mp_int& a, int32_t cnt) {
  if (mp_error != 0 || cnt <= 0) return;
  if (cnt >= a.used) {
    mp_zero(a);
    return;
  }
  int32_t used = a.used - cnt;
  move_digits(a.pdigits, a.pdigits + cnt, used);
  zero_range(a, used, a.used);
  a.used = used;
}

void mp_shl(const mp_int& a, int32_t b, mp_int& z) {
  mp_copy(a, z);
  if (mp_error != 0 || z.used == 0 || b <= 0) return;
  if (b > MP_MAXBIT) throw MPXRange("mp_shl: b>MP_MAXBIT");
  int32_t q = b / DIGIT_BIT, r = b % DIGIT_BIT;
  if (z.used + q + 1 > z.alloc) {
    mp_grow(z, z.used + q + 1);
    if (mp_error != 0) return;
  }
  if (q > 0) {
    mp_lshd(z, q);
    if (mp_error != 0) return;
  }
  if (r != 0 && q < z.used) {
    mp_digit* pz = z.pdigits;
    mp_digit mask = (mp_digit{1} << r) - 1;
    mp_digit carry = 0;
    for (int32_t i = q; i < z.used; ++i) {
      mp_digit out = (pz[i] >> (DIGIT_BIT - r)) & mask;
      pz[i] = ((pz[i] << r) | carry) & MP_MASK;
      carry = out;
    }
    if (carry != 0) pz[z.used++] = carry;
  }
  mp_clamp(z);
}

void mp_shr(const mp_int& a, int32_t b, mp_int& z) {
  if (mp_error != 0) return;
  if (b <= 0 || a.used == 0) {
    mp_copy(a, z);
    return;
  }
  if (b > MP_MAXBIT) {
    mp_zero(z);
    return;
  }
  mp_copy(a, z);
  if (mp_error != 0) return;
  if (b >= DIGIT_BIT) mp_rshd(z, b / DIGIT_BIT);
  int32_t r = b % DIGIT_BIT;
  if (r != 0 && z.used > 0) {
    mp_digit* pz = z.pdigits;
    mp_digit mask = (mp_digit{1} << r) - 1;
    mp_digit carry = 0;
    for (int32_t i = z.used - 1; i >= 0; --i) {
      mp_digit out = pz[i] & mask;
      pz[i] = (pz[i] >> r) | (carry << (DIGIT_BIT - r));
      carry = out;
    }
  }
  mp_clamp(z);
}

namespace {

// Doubles the `used` digits of src into dst (which may be src); returns the carry out.
mp_digit double_digits(const mp_digit* src, mp_digit* dst, int32_t used) {
  mp_digit carry = 0;
  for (int32_t i = 0; i < used; ++i) {
    mp_digit d = src[i];
    dst[i] = ((d << 1) | carry) & MP_MASK;
    carry = d >> (DIGIT_BIT - 1);
  }
  return carry;
}

}  // namespace

void mp_mul_2(mp_int& a) {
  if (mp_error != 0 || a.used == 0) return;
  if (a.used + 1 > a.alloc && a.pdigits[a.used - 1] > 0x3FFFFFFF) {
    mp_grow(a, a.used + 1);
    if (mp_error != 0) return;
  }
  if (double_digits(a.pdigits, a.pdigits, a.used)) a.pdigits[a.used++] = 1;
}

void mp_shl1(const mp_int& a, mp_int& b) {
  if (mp_error != 0) return;
  if (a.used == 0) {
    mp_copy(a, b);
    return;
  }
  if (b.alloc < a.used + 1) {
    mp_grow(b, a.used + 1);
    if (mp_error != 0) return;
  }
  int32_t old = b.used;
  int32_t used = a.used;
  if (double_digits(a.pdigits, b.pdigits, used)) b.pdigits[used++] = 1;
  b.used = used;
  zero_range(b, used, old);
  b.sign = a.sign;
}

void mp_div_2(mp_int& a) {
  if (mp_error != 0 || a.used == 0) return;
  mp_digit* pa = a.pdigits;
  mp_digit carry = 0;
  for (int32_t i = a.used - 1; i >= 0; --i) {
    mp_digit d = pa[i];
    pa[i] = (d >> 1) | (carry << (DIGIT_BIT - 1));
    carry = d & 1;
  }
  mp_clamp(a);
}

void mp_div_2k(const mp_int& a, int32_t k, mp_int& q, mp_int* r) {
  if (mp_error != 0) return;
  if (k <= 0 || a.used == 0) {
    mp_copy(a, q);
    if (r) mp_zero(*r);
    return;
  }
  mp_temporaries<1> temps;
  mp_int& t = temps.v[0];
  mp_init(t);
  if (mp_error != 0) return;
  if (r) {
    s_mp_mod_2k(a, k, t);
    if (mp_error != 0) return;
  }
  mp_shr(a, k, q);
  if (r) mp_exch(t, *r);
}

void s_mp_mod_2k(const mp_int& a, int32_t k, mp_int& r) {
  if (mp_error != 0) return;
  if (k <= 0) {
    mp_zero(r);
    return;
  }
  mp_copy(a, r);
  if (mp_error != 0) return;
  if (k >= static_cast<int64_t>(DIGIT_BIT) * a.used) return;
  int32_t i = k / DIGIT_BIT;
  r.pdigits[i] &= (mp_digit{1} << (k % DIGIT_BIT)) - 1;
  if (i + 1 < r.used) {
    zero_range(r, i + 1, r.used);
    r.used = i + 1;
  }
  mp_clamp(r);
}

void mp_setbit(mp_int& a, int32_t n) {
  if (mp_error != 0) return;
  if (n < 0 || n > MP_MAXBIT) throw MPXRange("mp_setbit: (n<0) or (n>MP_MAXBIT)");
  int32_t i = n / DIGIT_BIT;
  if (i >= a.used) {
    mp_grow(a, i + 1);
    if (mp_error != 0) return;
    a.used = i + 1;
  }
  a.pdigits[i] |= mp_digit{1} << (n % DIGIT_BIT);
}

bool mp_isbit(const mp_int& a, int32_t n) {
  if (mp_error != 0 || n < 0 || n > MP_MAXBIT || !a.pdigits || a.used <= 0) return false;
  int32_t i = n / DIGIT_BIT;
  if (i >= a.used) return false;
  return (a.pdigits[i] >> (n % DIGIT_BIT)) & 1;
}

void mp_set_pow2(mp_int& a, int32_t k) {
  mp_zero(a);
  mp_setbit(a, k);
}
