// The Baillie-PSW test on the library's public arithmetic (see bpsw.h). Written for
// clarity: each step is one product and one floored remainder.
#include "numth/bpsw.h"

#include <cstdint>

#include "mp/mp_base.h"
#include "mp/mp_number.h"

namespace {

// z := a b mod n (floored, 0 <= z < n); z may be a or b.
void mul_mod(const mp_int& a, const mp_int& b, const mp_int& n, mp_int& z) {
  mp_number t;
  mp_mul(a, b, t);
  mp_mod(t, n, z);
}

// x := x / 2 mod n for 0 <= x < n, n odd.
void half_mod(mp_int& x, const mp_int& n) {
  if (!mp_iseven(x)) mp_add(x, n, x);
  mp_div_2(x);
}

// The Jacobi symbol (a / m) of small numbers, m odd and positive.
int jacobi(int64_t a, int64_t m) {
  a %= m;
  if (a < 0) a += m;
  int result = 1;
  while (a != 0) {
    while (a % 2 == 0) {
      a /= 2;
      if (m % 8 == 3 || m % 8 == 5) result = -result;
    }
    std::swap(a, m);
    if (a % 4 == 3 && m % 4 == 3) result = -result;
    a %= m;
  }
  return m == 1 ? result : 0;
}

// (D / n) for odd n >= 3 and odd D: (-1 / n) for the sign, then reciprocity for |D|.
int jacobi(int64_t d, const mp_int& n) {
  const int64_t a = d < 0 ? -d : d;
  int32_t n_mod_a = 0, n_mod_4 = 0;
  mp_mod_int(n, static_cast<int32_t>(a), n_mod_a);
  mp_mod_int(n, 4, n_mod_4);
  int result = jacobi(n_mod_a, a);
  if (a % 4 == 3 && n_mod_4 == 3) result = -result;
  if (d < 0 && n_mod_4 == 3) result = -result;
  return result;
}

bool is_square(const mp_int& n) {
  // Newton's iteration from above: x := (x + n / x) / 2 while it falls.
  mp_number x, y, q;
  mp_set_pow2(x, (mp_bitsize(n) + 1) / 2);
  for (;;) {
    mp_div(n, x, q);
    mp_add(x, q, y);
    mp_div_2(y);
    if (mp_cmp(y, x) >= 0) break;
    mp_exch(x, y);
  }
  mp_sqr(x, y);
  return mp_cmp(y, n) == 0;
}

// d and s with m = d 2^s, d odd, for m > 0.
int32_t split_twos(const mp_int& m, mp_int& d) {
  int32_t s = 0;
  while (!mp_isbit(m, s)) ++s;
  mp_div_2k(m, s, d, nullptr);
  return s;
}

}  // namespace

bool mp_is_strong_psp2(const mp_int& n) {
  mp_number n_minus_1, d, x;
  mp_sub_d(n, 1, n_minus_1);
  const int32_t s = split_twos(n_minus_1, d);
  mp_set(x, 1);
  for (int32_t bit = mp_bitsize(d) - 1; bit >= 0; --bit) {
    mul_mod(x, x, n, x);
    if (mp_isbit(d, bit)) {
      mp_mul_2(x);
      if (mp_cmp(x, n) >= 0) mp_sub(x, n, x);
    }
  }
  if (mp_is1(x) || mp_cmp(x, n_minus_1) == 0) return true;
  for (int32_t r = 1; r < s; ++r) {
    mul_mod(x, x, n, x);
    if (mp_cmp(x, n_minus_1) == 0) return true;
  }
  return false;
}

bool mp_is_strong_lucas_prp(const mp_int& n) {
  if (is_square(n)) return false;
  int64_t D = 5;
  for (;; D = D > 0 ? -(D + 2) : -D + 2) {
    const int j = jacobi(D, n);
    if (j == -1) break;
    if (j == 0) return mp_cmp_d(n, static_cast<mp_digit>(D > 0 ? D : -D)) == 0;
  }
  const int64_t Q = (1 - D) / 4;
  mp_number q, dd, n_plus_1, d, u, v, qk, t;
  mp_set_int(q, static_cast<int32_t>(Q));
  mp_mod(q, n, q);
  mp_set_int(dd, static_cast<int32_t>(D));
  mp_mod(dd, n, dd);
  mp_add_d(n, 1, n_plus_1);
  const int32_t s = split_twos(n_plus_1, d);

  // U_1 = 1, V_1 = P = 1, Q^1; then per bit of d below the top: index k -> 2k
  // (U_2k = U_k V_k, V_2k = V_k^2 - 2 Q^k), and for a set bit 2k -> 2k + 1
  // (U' = (P U + V) / 2, V' = (D U + P V) / 2).
  mp_set(u, 1);
  mp_set(v, 1);
  mp_copy(q, qk);
  for (int32_t bit = mp_bitsize(d) - 2; bit >= 0; --bit) {
    mul_mod(u, v, n, u);
    mul_mod(v, v, n, v);
    mp_sub(v, qk, v);
    mp_sub(v, qk, v);
    mp_mod(v, n, v);
    mul_mod(qk, qk, n, qk);
    if (mp_isbit(d, bit)) {
      mul_mod(dd, u, n, t);  // D U
      mp_add(u, v, u);       // U + V
      mp_mod(u, n, u);
      half_mod(u, n);
      mp_add(t, v, v);       // D U + V
      mp_mod(v, n, v);
      half_mod(v, n);
      mul_mod(qk, q, n, qk);
    }
  }
  if (u.v.used == 0 || v.v.used == 0) return true;
  for (int32_t r = 1; r < s; ++r) {
    // V_2k = V_k^2 - 2 Q^k
    mul_mod(v, v, n, v);
    mp_sub(v, qk, v);
    mp_sub(v, qk, v);
    mp_mod(v, n, v);
    if (v.v.used == 0) return true;
    mul_mod(qk, qk, n, qk);
  }
  return false;
}

bool mp_is_bpsw_prp(const mp_int& n) {
  if (n.sign != 0 || mp_cmp_d(n, 2) < 0) return false;
  if (mp_iseven(n)) return mp_cmp_d(n, 2) == 0;
  if (mp_cmp_d(n, 3) == 0) return true;
  return mp_is_strong_psp2(n) && mp_is_strong_lucas_prp(n);
}
