// Division with remainder: the public entry points, the choice between long and
// recursive division, and the long division with its quotient-digit estimate.
#include "mp/mp_base.h"
#include "mp/mp_temporaries.h"

namespace {

// x[k..k+t+1] -= qhat * y[0..t], in place. Returns true when the result went
// negative, that is when qhat was one too large; the digits then hold the
// difference plus B^(t+2) and the caller adds y back.
bool sub_mul_digit(mp_digit* x, const mp_digit* y, int32_t t, mp_digit qhat) {
  uint64_t carry = 0;   // high part of the running product
  uint32_t borrow = 0;  // 0 or 1
  for (int32_t j = 0; j <= t; ++j) {
    const uint64_t p = static_cast<uint64_t>(qhat) * y[j] + carry;
    carry = p >> DIGIT_BIT;
    const uint32_t d = x[j] - (static_cast<uint32_t>(p) & MP_MASK) - borrow;
    x[j] = d & MP_MASK;
    borrow = d >> DIGIT_BIT;
  }
  const int64_t top = static_cast<int64_t>(x[t + 1]) - static_cast<int64_t>(carry) - borrow;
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
  mp_temporaries<2> temps;
  auto& [Qt, Rt] = temps.v;
  mp_init2(Qt, Rt);
  if (mp_error) return;
  const uint16_t sa = a.sign;
  const uint16_t sb = b.sign;
  // Sign-stripped views of the operands; they share the digits and are only read.
  mp_int A = a;
  mp_int B = b;
  A.sign = 0;
  B.sign = 0;
  s_mp_recdiv(A, B, q != nullptr, Rt, Qt);
  if (mp_error) return;
  if (q) {
    if (sa != sb && Qt.used > 0) Qt.sign = 1;
    mp_exch(Qt, *q);
  }
  if (r) {
    if (Rt.used > 0) Rt.sign = sa;
    mp_exch(Rt, *r);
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

  mp_temporaries<4> temps;
  auto& [Q, T1, X, Y] = temps.v;
  mp_init_size(Q, a.used + 2);
  if (mp_error) return;
  Q.used = a.used + 2;
  mp_init(T1);
  if (mp_error) return;
  mp_init_copy(X, a);
  if (mp_error) return;
  mp_init_copy(Y, b);
  if (mp_error) return;
  X.sign = 0;
  Y.sign = 0;

  // Normalise so that the divisor's top digit has bit 30 set.
  int32_t norm = mp_bitsize(Y) % DIGIT_BIT;
  if (norm > 0) {
    norm = DIGIT_BIT - norm;
    mp_shl(X, norm, X);
    mp_shl(Y, norm, Y);
    if (mp_error) return;
  }

  const int32_t n = X.used - 1;
  const int32_t t = Y.used - 1;
  MP_ASSERT(n > 0 && t > 0, "(n>0) and (t>0) in s_mp_div");
  MP_ASSERT(Y.pdigits[t] >= mp_digit{1} << (DIGIT_BIT - 1), "y.pdigits^[t] >= 1 shl (DIGIT_BIT-1)");

  // Leading quotient digit: after normalisation at most one subtraction.
  mp_lshd2(Y, T1, n - t);
  while (!mp_error && mp_cmp(X, T1) >= 0) {
    ++Q.pdigits[n - t];
    mp_sub(X, T1, X);
  }
  if (mp_error) return;

  // One quotient digit per step: estimate it, then X := X - qhat * Y * B^k in
  // place, with one add-back when the estimate was one too large. X stays
  // below Y * B^(k+1), so digit i is zero afterwards; digits of X above its
  // used count are zero, and X's array reaches past digit n.
  const mp_digit* y = Y.pdigits;
  for (int32_t i = n; i >= t + 1; --i) {
    if (i > X.used) continue;
    const int32_t k = i - t - 1;
    mp_digit* x = X.pdigits;
    const mp_digit qhat = s_mp_qdigit(x[i], x[i - 1], x[i - 2], y[t], y[t - 1]);
    Q.pdigits[k] = qhat;
    if (qhat == 0) continue;
    if (sub_mul_digit(x + k, y, t, qhat)) {
      add_back(x + k, y, t);
      Q.pdigits[k] = (Q.pdigits[k] + MP_MASK) & MP_MASK;
    }
    X.used = i;
    mp_clamp(X);
  }

  if (q) {
    mp_clamp(Q);
    if (sa != sb && Q.used > 0) Q.sign = 1;
    mp_exch(Q, *q);
  }
  if (r) {
    if (X.used > 0) X.sign = sa;
    if (norm != 0) mp_shr(X, norm, X);
    mp_exch(X, *r);
  }
}

mp_digit s_mp_qdigit(mp_digit x2, mp_digit x1, mp_digit x0, mp_digit yt, mp_digit yt1) {
  const uint64_t num = (static_cast<uint64_t>(x2) << DIGIT_BIT) | x1;
  uint64_t qhat = num / yt;
  uint64_t rhat = num % yt;
  // The three-by-two test; it only multiplies once qhat fits a digit.
  while (qhat > MP_MASK || qhat * yt1 > (rhat << DIGIT_BIT) + x0) {
    --qhat;
    rhat += yt;
    if (rhat >= MP_MASK) break;
  }
  if (qhat > MP_MASK) qhat = MP_MASK;
  return static_cast<mp_digit>(qhat);
}
