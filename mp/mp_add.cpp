// Addition, subtraction and arithmetic with one digit.
#include "mp/internal/digits.h"
#include "mp/internal/temporaries.h"
#include "mp/mp_base.h"

namespace {

// Zeroes z's digits from `from` up to `to` - 1 (nothing when to <= from).
void zero_range(mp_int& z, int32_t from, int32_t to) { mpd_zero(z.pdigits + from, to - from); }

// A sign-stripped copy of a's record that shares its digits; never released.
mp_int magnitude_view(const mp_int& a) {
  // Only the record is copied, so the view dangles if the digit array it points to is reallocated
  // while it is in use.
  mp_int t = a;
  t.sign = 0;
  return t;
}

}  // namespace

// Adds magnitudes only: both input signs are ignored and z.sign is left to the caller, so callers
// may set it first even when z is an operand.
void s_mp_add(const mp_int& a, const mp_int& b, mp_int& z) {
  if (mp_error != 0) return;
  const bool a_longer = a.used >= b.used;
  const mp_int& x = a_longer ? a : b;  // the longer operand
  const mp_int& y = a_longer ? b : a;
  const int32_t max = x.used;
  const int32_t min = y.used;
  if (z.alloc < max + 1) mp_grow(z, max + 1);
  // Looked up after the growth: z may be a or b.
  const int32_t old = z.used;
  z.pdigits[max] = mpd_add(z.pdigits, x.pdigits, max, y.pdigits, min);
  z.used = max + 1;
  // Digits above used are kept zero. If z held 5 digits and max is 2, digits 3 and 4 are cleared
  // here; when z is an operand there is nothing to clear.
  zero_range(z, max + 1, old);
  mp_clamp(z);
}

void s_mp_sub(const mp_int& a, const mp_int& b, mp_int& z) {
  if (mp_error != 0) return;
  MP_ASSERT(mp_cmp_mag(a, b) != -1, "|a| >= |b| in s_mp_sub");
  const int32_t max = a.used;
  if (z.alloc < max) mp_grow(z, max);
  const int32_t old = z.used;
  mpd_sub(z.pdigits, a.pdigits, max, b.pdigits, b.used);
  z.used = max;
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
    // The larger magnitude goes first, as s_mp_sub requires, and gives the result its sign.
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
    // |a| < |b| with equal signs: a - b = -(b - a), so the sign flips. For 3 - 10, s_mp_sub forms
    // 7 and the sign becomes 1.
    default: z.sign = 1 - a.sign; s_mp_sub(b, a, z); break;
  }
}

void s_mp_add_d(const mp_int& a, mp_digit b, mp_int& z) {
  if (mp_error != 0) return;
  // Growing must come before the view below: z may be a, and with the room already there mp_sub_d
  // does not reallocate the digits the view shares.
  if (z.alloc < a.used + 1) mp_grow(z, a.used + 1);
  // Here |a| >= b, so a + b = -(|a| - b): -10 + 3 gives -(10 - 3) = -7. The view is non-negative,
  // so mp_sub_d does not call back.
  if (a.sign && (a.used > 1 || a.pdigits[0] >= b)) {
    mp_sub_d(magnitude_view(a), b, z);
    z.sign = 1;
    mp_clamp(z);
    return;
  }
  const int32_t old = z.used;
  const mp_digit* pa = a.pdigits;
  mp_digit* pz = z.pdigits;
  const int32_t used = a.used;
  const bool negative = a.sign != 0;  // read before z, which may be a, takes its sign
  z.sign = 0;
  // A negative a that gets here has one digit, smaller than b, so the result is positive: -3 + 10
  // gives 7.
  if (negative) {
    z.used = 1;
    pz[0] = b - pa[0];
  } else if (used == 0) {
    z.used = 1;
    pz[0] = b;
  } else {
    pz[used] = mpd_add_1(pz, pa, used, b);
    z.used = used + 1;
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
  if (z.alloc < a.used + 1) mp_grow(z, a.used + 1);
  if (a.sign) {
    // a - b = -(|a| + b). The sum cannot be zero because a is negative, so the sign can be set
    // after clamping.
    s_mp_add_d(magnitude_view(a), b, z);
    mp_clamp(z);
    z.sign = 1;
    return;
  }
  const int32_t old = z.used;
  const mp_digit* pa = a.pdigits;
  mp_digit* pz = z.pdigits;
  const int32_t used = a.used;
  // Here a <= b, and the result is -(b - a): 3 - 10 stores 7 with sign 1. For a zero a this relies
  // on its unused digit 0 being zero.
  if (used == 0 || (used == 1 && pa[0] <= b)) {
    pz[0] = b - pa[0];
    z.sign = 1;
    z.used = 1;
  } else {
    z.sign = 0;
    z.used = used;
    mpd_sub_1(pz, pa, used, b);  // no borrow out: a > b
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
  const int32_t used = a.used;
  if (z.alloc < used + 1) mp_grow(z, used + 1);
  const int32_t old = z.used;
  z.sign = a.sign;
  z.pdigits[used] = mpd_mul_1(z.pdigits, a.pdigits, used, b);
  z.used = used + 1;
  zero_range(z, used + 1, old);
  mp_clamp(z);
}

// Divides the magnitude: in the general path q takes a's sign and r stays non-negative, so -7 by 3
// gives q = -2, r = 1.
void s_mp_div_d(const mp_int& a, mp_digit b, mp_int* q, mp_digit& r) {
  if (b == 0) throw MPXRange("s_mp_div_d: b=0");
  if (b == 1 || a.used == 0) {
    r = 0;
    if (q) mp_copy(a, *q);
    return;
  }
  int32_t k;
  if (is_pow2_32(static_cast<int32_t>(b), k) && k >= 1) {
    // The low k bits are the remainder; they are read before the shift because q may be a.
    r = a.pdigits[0] & (b - 1);
    if (q) mp_shr(a, k, *q);
    return;
  }
  if (mp_error != 0) return;
  const mpd_divider divider(b);
  // A remainder alone needs no quotient array, but a divisor above MP_MASK still takes the general
  // path below.
  if (!q && b <= MP_MASK) {
    r = mpd_mod_1(a.pdigits, a.used, divider);
    return;
  }
  // The quotient is built in a new array, so q may be a; q's old array is
  // released through t.
  const int32_t used = a.used;
  mp_temporaries<1> temps;
  mp_int& t = temps.v[0];
  mp_init_size(t, used);
  t.used = used;
  t.sign = a.sign;
  r = mpd_divrem_1(t.pdigits, a.pdigits, used, divider);
  if (q) {
    mp_clamp(t);
    mp_exch(t, *q);
  }
}

void s_mp_mod_int(const mp_int& a, int32_t b, int32_t& r) {
  if (mp_error != 0) return;
  // Negating as unsigned keeps b = -2^31 valid, giving m = 2^31.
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
    // m fits a digit here, since 2^31, the one larger value, is a power of two and was handled
    // above.
    v = mpd_mod_1(a.pdigits, a.used, mpd_divider(m));
  }
  // Floored remainder: the sign of b. Computed in 64 bits, since b may be -2^31.
  int64_t s = v;
  // A zero remainder must skip the adjustment, or a negative b would be added to it. For a = -7, b
  // = 5: v = 2, s = -2, then 3; for a = 7, b = -5, s goes from 2 to -3.
  if (s != 0) {
    if (a.sign) s = -s;
    if ((s < 0) != (b < 0)) s += b;
  }
  r = static_cast<int32_t>(s);
}

void mp_mod_int(const mp_int& a, int32_t b, int32_t& r) { s_mp_mod_int(a, b, r); }

void mp_mod_2k(const mp_int& a, int32_t k, mp_int& r) {
  if (mp_error != 0) return;
  s_mp_mod_2k(a, k, r);
  // A negative remainder is moved into range by adding 2^k: for a = -5, k = 3, -5 + 8 = 3.
  if (r.sign == 0) return;
  mp_temporaries<1> temps;
  mp_int& t = temps.v[0];
  mp_init(t);
  mp_set_pow2(t, k);
  mp_add(r, t, r);
}
