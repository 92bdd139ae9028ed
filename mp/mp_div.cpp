// Division with remainder: the public entry points, the choice between long and
// recursive division, the long division and its quotient-digit estimate. Both
// divisions run on 64-bit words (mp/internal/division.cpp): the operands are
// repacked once per call and the results unpacked at the end.
#include <algorithm>

#include "mp/internal/division.h"
#include "mp/internal/temporaries.h"
#include "mp/mp_base.h"

namespace {

// The estimate of s_mp_qdigit, given inv = floor((2^64 - 1) / yt). num * inv / 2^64
// falls short of num / yt by less than num / 2^64 < 1/4, so its integer part is
// num div yt or one less, and one correction step gives the exact quotient and
// remainder without a division instruction.
mp_digit qdigit(mp_digit x2, mp_digit x1, mp_digit x0, mp_digit yt, mp_digit yt1, uint64_t inv) {
  const uint64_t num = (static_cast<uint64_t>(x2) << DIGIT_BIT) | x1;
  uint64_t qhat = static_cast<uint64_t>((static_cast<unsigned __int128>(num) * inv) >> 64);
  uint64_t rhat = num - qhat * yt;
  if (rhat >= yt) {
    ++qhat;
    rhat -= yt;
  }
  // The three-by-two test; it only multiplies once qhat fits a digit.
  while (qhat > MP_MASK || qhat * yt1 > (rhat << DIGIT_BIT) + x0) {
    --qhat;
    rhat += yt;
    if (rhat >= MP_MASK) break;
  }
  if (qhat > MP_MASK) qhat = MP_MASK;
  return static_cast<mp_digit>(qhat);
}

}  // namespace

void mp_divide_words(const mp_int& a, const mp_int& b, mp_int* q, mp_int* r, bool recursive, uint16_t qsign,
                     uint16_t rsign) {
  // Words of the divisor, of the dividend (at least one more than the divisor's,
  // the top one taking the normalising shift's carry) and of the quotient. The
  // divisor's top digit may lie wholly in the word below its last packed word.
  const int32_t dwords = mpw_words_for_digits(b.used);
  const int32_t nx = std::max(mpw_words_for_digits(a.used), dwords) + 1;
  mpw_buffer buffer(int64_t{dwords} + nx + nx + (recursive ? mpw_div_scratch(dwords) : 0));
  mp_word* const d = buffer.get();
  mp_word* const x = d + dwords;
  mp_word* const qw = x + nx;
  mpw_pack(d, b.pdigits, b.used);
  const int32_t n = mpw_normalized(d, dwords);
  const int32_t qn = nx - n;

  // D := |b| shifted left until its top bit is set, X := |a| shifted alike.
  const int shift = __builtin_clzll(d[n - 1]);
  mpw_zero(x, nx);
  mpw_pack(x, a.pdigits, a.used);
  if (shift != 0) {
    mpw_lshift(d, d, n, shift);
    mpw_lshift(x, x, nx, shift);
  }
  // The normalisation check of the divisor's top digit, made on its top word here:
  // the condition is the same, the text is the library's specified one.
  MP_ASSERT(d[n - 1] >> (WORD_BITS - 1) != 0, "y.pdigits^[t] >= 1 shl (DIGIT_BIT-1)");
  const mpw_div_inverse inv(d, n);
  if (recursive)
    mpw_div_recursive(qw, x, nx, d, n, inv, qw + qn);
  else
    mpw_div_basecase(qw, x, nx, d, n, inv);
  if (shift != 0) mpw_rshift(x, x, n, shift);

  // Room for both results first, then the quotient, then the remainder.
  const int32_t qdigits = q ? mpw_digits_of(qw, qn) : 0;
  const int32_t rdigits = r ? mpw_digits_of(x, n) : 0;
  if (q) mp_grow(*q, qdigits);
  if (r) mp_grow(*r, rdigits);
  if (q) mpw_store(*q, qw, qn, qdigits, qsign);
  if (r) mpw_store(*r, x, n, rdigits, rsign);
}

void mp_divrem(const mp_int& a, const mp_int& b, mp_int* q, mp_int* r) {
  if (!q) {
    // Without a quotient the remainder is the floored one.
    if (r) mp_mod(a, b, *r);
    return;
  }
  if (mp_error) return;
  if (b.used == 0) throw MPXRange("mp_divrem: b=0");
  s_mp_divrem(a, b, q, r);
}

void mp_div(const mp_int& a, const mp_int& b, mp_int& q) { mp_divrem(a, b, &q, nullptr); }

void mp_mod(const mp_int& a, const mp_int& b, mp_int& c) {
  if (mp_error) return;
  int32_t w;
  if (mp_is_longint(b, w)) {
    mp_mod_int(a, w, w);
    mp_set_int(c, w);
    return;
  }
  mp_temporaries<1> temps;
  mp_int& T = temps.v[0];
  mp_init(T);
  s_mp_divrem(a, b, nullptr, &T);
  // The truncating remainder has a's sign; move it to b's side when they differ.
  if (T.used > 0 && T.sign != b.sign)
    mp_add(b, T, c);
  else
    mp_exch(T, c);
}

void s_mp_divrem(const mp_int& a, const mp_int& b, mp_int* q, mp_int* r) {
  const int32_t cutoff = mp_recdiv_cutoff;
  if (!(b.used < a.used && b.used > cutoff && a.used - b.used > cutoff)) {
    s_mp_div(a, b, q, r);
    return;
  }
  if (mp_error) return;
  mp_divide_words(a, b, q, r, true, a.sign != b.sign, a.sign);
}

void s_mp_div(const mp_int& a, const mp_int& b, mp_int* q, mp_int* r) {
  if (mp_error) return;
  if (mp_cmp_mag(a, b) < 0) {
    if (r) mp_copy(a, *r);
    if (q) mp_zero(*q);
    return;
  }
  const uint16_t sa = a.sign;
  const uint16_t sb = b.sign;
  if (b.used < 2) {
    const mp_digit d = b.used > 0 ? b.pdigits[0] : 0;
    mp_digit rem;
    s_mp_div_d(a, d, q, rem);
    if (r) {
      mp_set(*r, rem);
      if (rem != 0) r->sign = sa;
    }
    if (q && q->used > 0) q->sign = sa == sb ? 0 : 1;
    return;
  }
  MP_ASSERT(a.used > 1 && b.used > 1, "(n>0) and (t>0) in s_mp_div");
  mp_divide_words(a, b, q, r, false, sa != sb, sa);
}

mp_digit s_mp_qdigit(mp_digit x2, mp_digit x1, mp_digit x0, mp_digit yt, mp_digit yt1) {
  MP_ASSERT(yt != 0, "yt > 0 in s_mp_qdigit");
  return qdigit(x2, x1, x0, yt, yt1, ~uint64_t{0} / yt);
}
