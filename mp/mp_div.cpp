// Division with remainder: the public entry points, the choice between long and
// recursive division, and the long division with its quotient-digit estimate.
#include <algorithm>

#include "mp/mp_base.h"
#include "mp/mp_temporaries.h"

namespace {

// x[k..k+t+1] -= qhat * y[0..t], in place. Returns true when the result went
// negative, that is when qhat was one too large; the digits then hold the
// difference plus B^(t+2) and the caller adds y back.
bool sub_mul_digit(mp_digit* x, const mp_digit* y, int32_t t, mp_digit qhat) {
  // One signed carry holds both the high part of the product and the borrow;
  // the arithmetic shift rounds it toward minus infinity.
  int64_t carry = 0;
#pragma GCC unroll 4
  for (int32_t j = 0; j <= t; ++j) {
    const int64_t d = (x[j] - static_cast<int64_t>(static_cast<uint64_t>(qhat) * y[j])) + carry;
    x[j] = static_cast<mp_digit>(d) & MP_MASK;
    carry = d >> DIGIT_BIT;
  }
  const int64_t top = x[t + 1] + carry;
  x[t + 1] = static_cast<mp_digit>(top) & MP_MASK;
  return top < 0;
}

// x[k..k+t+1] += y[0..t], in place, dropping the final carry: undoes one
// subtraction of y too many after sub_mul_digit.
void add_back(mp_digit* x, const mp_digit* y, int32_t t) {
  uint32_t carry = 0;
  for (int32_t j = 0; j <= t; ++j) {
    const uint32_t s = x[j] + y[j] + carry;
    x[j] = s & MP_MASK;
    carry = s >> DIGIT_BIT;
  }
  x[t + 1] = (x[t + 1] + carry) & MP_MASK;
}

// dst[0..n-1] := src[0..n-1] shifted left by `bits` (0 to 30) bits, dropping
// what leaves the top digit, which is returned. dst may be src.
mp_digit shl_digits(const mp_digit* src, int32_t n, int32_t bits, mp_digit* dst) {
  mp_digit carry = 0;
  for (int32_t i = 0; i < n; ++i) {
    const mp_digit d = src[i];
    dst[i] = ((d << bits) | carry) & MP_MASK;
    carry = d >> (DIGIT_BIT - bits);  // a shift by 31 gives 0: digits have 31 bits
  }
  return carry;
}

// True when x[0..t] >= y[0..t], compared from the top digit down.
bool digits_ge(const mp_digit* x, const mp_digit* y, int32_t t) {
  for (int32_t j = t; j >= 0; --j) {
    if (x[j] != y[j]) return x[j] > y[j];
  }
  return true;
}

// Lowers a.used past leading zero digits; for a non-negative working number,
// whose sign needs no update.
void clamp_digits(mp_int& a) {
  while (a.used > 0 && a.pdigits[a.used - 1] == 0) --a.used;
}

// w := 0 with room for n digits: an unused temporary (no array yet) is
// initialised, an existing record keeps its array, grown when too short.
void zero_with_room(mp_int& w, int32_t n) {
  if (!w.pdigits) {
    mp_init_size(w, n);
    return;
  }
  std::fill(w.pdigits, w.pdigits + w.used, mp_digit{0});  // the digits above are zero already
  w.used = 0;
  w.sign = 0;
  mp_grow(w, n);
}

// The estimate of s_mp_qdigit, given inv = floor((2^64 - 1) / yt), which the
// long division computes once per divisor. num * inv / 2^64 falls short of
// num / yt by less than num / 2^64 < 1/4, so its integer part is num div yt or
// one less, and one correction step gives the exact quotient and remainder
// without a division instruction.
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
  if (mp_error) return;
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
  // Results go straight into q and r when those are records of their own;
  // otherwise (q or r is a or b, or q is r) into temporaries exchanged into
  // place at the end.
  mp_temporaries<2> temps;
  auto& [Qt, Rt] = temps.v;
  mp_int& Q = q && q != &a && q != &b ? *q : Qt;
  mp_int& R = r && r != &a && r != &b && r != q ? *r : Rt;
  if (&Q == &Qt) mp_init(Qt);
  if (&R == &Rt) mp_init(Rt);
  if (mp_error) return;
  const uint16_t sa = a.sign;
  const uint16_t sb = b.sign;
  // Sign-stripped views of the operands; they share the digits and are only read.
  mp_int A = a;
  mp_int B = b;
  A.sign = 0;
  B.sign = 0;
  s_mp_recdiv(A, B, q != nullptr, R, Q);
  if (mp_error) return;
  if (q) {
    if (sa != sb && Q.used > 0) Q.sign = 1;
    if (&Q != q) mp_exch(Q, *q);
  }
  if (r) {
    if (R.used > 0) R.sign = sa;
    if (&R != r) mp_exch(R, *r);
  }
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

  // The quotient Q and the working remainder X go straight into q and r when
  // those are records of their own; otherwise (q or r is a or b, or q is r)
  // into temporaries exchanged into place at the end. The quotient is only
  // collected when it is wanted.
  mp_temporaries<3> temps;
  auto& [Qt, Xt, Yt] = temps.v;
  mp_int& Q = q && q != &a && q != &b ? *q : Qt;
  mp_int& X = r && r != &a && r != &b && r != q ? *r : Xt;
  if (q) {
    zero_with_room(Q, a.used + 2);
    if (mp_error) return;
    Q.used = a.used + 2;
  }
  zero_with_room(X, a.used + 2);
  if (mp_error) return;

  // X := |a| and Y := |b|, both shifted left by norm bits so that Y's top digit
  // has bit 30 set, each in one pass. X has room for the shift's carry digit and
  // one zero digit above it, which the leading step's subtraction reaches.
  // When b needs no shift its own digits serve as Y; a short Y lives on the stack.
  const int32_t norm = DIGIT_BIT - bitsize32(b.pdigits[b.used - 1]);
  mp_digit* x = X.pdigits;
  x[a.used] = shl_digits(a.pdigits, a.used, norm, x);
  X.used = x[a.used] != 0 ? a.used + 1 : a.used;
  constexpr int32_t kStackDigits = 64;
  mp_digit stack_y[kStackDigits];
  const mp_digit* y = b.pdigits;
  if (norm > 0) {
    mp_digit* dst = stack_y;
    if (b.used > kStackDigits) {
      mp_init_size(Yt, b.used);
      if (mp_error) return;
      dst = Yt.pdigits;
    }
    shl_digits(b.pdigits, b.used, norm, dst);
    y = dst;
  }

  const int32_t n = X.used - 1;
  const int32_t t = b.used - 1;
  MP_ASSERT(n > 0 && t > 0, "(n>0) and (t>0) in s_mp_div");
  MP_ASSERT(y[t] >= mp_digit{1} << (DIGIT_BIT - 1), "y.pdigits^[t] >= 1 shl (DIGIT_BIT-1)");

  // Leading quotient digit: while X >= Y * B^(n-t), subtract it. Both have n+1
  // digits, so only the top t+1 digits of X take part. After normalisation this
  // subtracts at most once.
  while (digits_ge(x + (n - t), y, t)) {
    if (q) ++Q.pdigits[n - t];
    sub_mul_digit(x + (n - t), y, t, 1);
  }
  clamp_digits(X);

  const uint64_t inv = ~uint64_t{0} / y[t];  // for the estimates, see qdigit
  // One quotient digit per step: estimate it, then X := X - qhat * Y * B^k in
  // place, with one add-back when the estimate was one too large. X stays
  // below Y * B^(k+1), so digit i is zero afterwards; digits of X above its
  // used count are zero, and X's array reaches past digit n.
  for (int32_t i = n; i >= t + 1; --i) {
    if (i > X.used) continue;
    const int32_t k = i - t - 1;
    mp_digit qhat = qdigit(x[i], x[i - 1], x[i - 2], y[t], y[t - 1], inv);
    if (qhat == 0) continue;
    if (sub_mul_digit(x + k, y, t, qhat)) {
      add_back(x + k, y, t);
      qhat = (qhat + MP_MASK) & MP_MASK;
    }
    if (q) Q.pdigits[k] = qhat;
    X.used = i;
    clamp_digits(X);
  }

  if (q) {
    mp_clamp(Q);
    if (sa != sb && Q.used > 0) Q.sign = 1;
    if (&Q != q) mp_exch(Q, *q);
  }
  if (r) {
    if (X.used > 0) X.sign = sa;
    if (norm != 0) mp_shr(X, norm, X);
    if (&X != r) mp_exch(X, *r);
  }
}

mp_digit s_mp_qdigit(mp_digit x2, mp_digit x1, mp_digit x0, mp_digit yt, mp_digit yt1) {
  return qdigit(x2, x1, x0, yt, yt1, ~uint64_t{0} / yt);
}
