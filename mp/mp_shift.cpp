// Shifts by digits and bits, doubling and halving, powers of two and single bits.
#include "mp/internal/digits.h"
#include "mp/internal/temporaries.h"
#include "mp/mp_base.h"

namespace {

// Zeroes z's digits from `from` up to `to` - 1 (nothing when to <= from).
void zero_range(mp_int& z, int32_t from, int32_t to) { mpd_zero(z.pdigits + from, to - from); }

}  // namespace

// Multiplies a by 2^(31 * cnt) in place: three digits with cnt 2 move to places 2 to 4, and only
// then are places 0 and 1 cleared.
void mp_lshd(mp_int& a, int32_t cnt) {
  if (mp_error != 0 || cnt <= 0 || a.used == 0) return;
  int64_t n = static_cast<int64_t>(a.used) + cnt;
  if (n > MP_MAXDIGITS) throw MPXMaxDigits("mp_lshd");
  if (n > a.alloc) mp_grow(a, static_cast<int32_t>(n));
  mpd_copy(a.pdigits + cnt, a.pdigits, a.used);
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
  // Digits above used must stay zero. A growing b has all its old digits overwritten by the
  // result; otherwise those from n up are cleared here.
  if (n > b.alloc)
    mp_grow(b, static_cast<int32_t>(n));
  else
    zero_range(b, static_cast<int32_t>(n), b.used);
  mpd_copy(b.pdigits + cnt, a.pdigits, used);
  zero_range(b, 0, cnt);
  b.used = static_cast<int32_t>(n);
  mp_clamp(b);
}

// The sign is kept and the dropped digits are lost, so the quotient is rounded toward zero.
void mp_rshd(mp_int& a, int32_t cnt) {
  if (mp_error != 0 || cnt <= 0) return;
  if (cnt >= a.used) {
    mp_zero(a);
    return;
  }
  int32_t used = a.used - cnt;
  mpd_copy(a.pdigits, a.pdigits + cnt, used);
  zero_range(a, used, a.used);
  a.used = used;
}

void mp_shl(const mp_int& a, int32_t b, mp_int& z) {
  if (mp_error != 0) return;
  mp_copy(a, z);
  if (z.used == 0 || b <= 0) return;
  if (b > MP_MAXBIT) throw MPXRange("mp_shl: b>MP_MAXBIT");
  const int32_t q = b / DIGIT_BIT, r = b % DIGIT_BIT;
  // Room for q whole digits and one more for the bits pushed out of the top; a shift by 70 has q =
  // 2 and r = 8.
  if (z.used + q + 1 > z.alloc) mp_grow(z, z.used + q + 1);
  mp_lshd(z, q);
  if (r != 0 && q < z.used) {
    // The q low digits are zero already, so the bit shift starts above them.
    const mp_digit out = mpd_lshift(z.pdigits + q, z.pdigits + q, z.used - q, r);
    if (out != 0) z.pdigits[z.used++] = out;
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
  mp_rshd(z, b / DIGIT_BIT);
  mpd_rshift(z.pdigits, z.pdigits, z.used, b % DIGIT_BIT);
  mp_clamp(z);
}

void mp_mul_2(mp_int& a) {
  if (mp_error != 0 || a.used == 0) return;
  // A top digit above 0x3FFFFFFF has bit 30 set, so only then does doubling need another digit.
  if (a.used + 1 > a.alloc && a.pdigits[a.used - 1] > 0x3FFFFFFF) mp_grow(a, a.used + 1);
  if (mpd_lshift(a.pdigits, a.pdigits, a.used, 1)) a.pdigits[a.used++] = 1;
}

void mp_shl1(const mp_int& a, mp_int& b) {
  if (mp_error != 0) return;
  if (a.used == 0) {
    mp_copy(a, b);
    return;
  }
  if (b.alloc < a.used + 1) mp_grow(b, a.used + 1);
  // b may be a or hold a longer number; its old length tells which stale digits to clear.
  const int32_t old = b.used;
  int32_t used = a.used;
  if (mpd_lshift(b.pdigits, a.pdigits, used, 1)) b.pdigits[used++] = 1;
  b.used = used;
  zero_range(b, used, old);
  b.sign = a.sign;
}

void mp_div_2(mp_int& a) {
  if (mp_error != 0 || a.used == 0) return;
  mpd_rshift(a.pdigits, a.pdigits, a.used, 1);
  mp_clamp(a);
}

// Splits a into q * 2^k + r with r taking a's sign: -13 with k = 2 gives q = -3, r = -1.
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
  // The remainder is formed in t before q is written, since q may be a.
  if (r) s_mp_mod_2k(a, k, t);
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
  // Compared in 64 bits because the bit count could overflow; past this test digit i exists.
  if (k >= static_cast<int64_t>(DIGIT_BIT) * a.used) return;
  int32_t i = k / DIGIT_BIT;
  // For k = 40 this keeps the low 9 bits of digit 1; for a multiple of 31 the mask is 0 and
  // mp_clamp drops the digit.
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
    // The digits between the old top and i are not cleared here: this relies on unused digits
    // being zero.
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

// A k out of range raises mp_setbit's MPXRange after a has been zeroed.
void mp_set_pow2(mp_int& a, int32_t k) {
  mp_zero(a);
  mp_setbit(a, k);
}
