#include "numth/montgomery_square.h"

namespace {

// x := x - n when x (u + 1 digits) is at least n: leaves x below n.
void subtract_if_not_below(const montgomery_modulus& n, mp_digit* x) {
  const int32_t u = n.used;
  const mp_digit* nd = n.digits;
  if (x[u] == 0) {
    int32_t i = u - 1;
    while (i >= 0 && x[i] == nd[i]) --i;
    if (i >= 0 && x[i] < nd[i]) return;
  }
  mp_digit borrow = 0;
  for (int32_t i = 0; i < u; ++i) {
    const mp_digit d = x[i] - nd[i] - borrow;
    x[i] = d & MP_MASK;
    borrow = d >> DIGIT_BIT;
  }
  x[u] = 0;
}

}  // namespace

void montgomery_square(const montgomery_modulus& n, const mp_digit* x, mp_digit* y, mp_digit* mu) {
  const int32_t u = n.used;
  const mp_digit* const nd = n.digits;
  const mp_digit rho = n.rho;
  // One pass over the 2u columns of x^2 + mu n. Column k collects the square's
  // products (each cross product once, doubled) and mu_i n_(k-i) for the mu
  // already chosen; in the low u columns mu_k is then chosen to clear the column,
  // the high u columns are the digits of the result.
  unsigned __int128 acc = 0;
  for (int32_t k = 0; k < 2 * u; ++k) {
    int32_t i = k < u ? 0 : k - u + 1;
    int32_t j = k - i;
    unsigned __int128 cross = 0;
    for (; i < j; ++i, --j) cross += static_cast<uint64_t>(x[i]) * x[j];
    acc += cross << 1;
    if (i == j) acc += static_cast<uint64_t>(x[i]) * x[i];
    if (k < u) {
      for (int32_t m = 0; m < k; ++m) acc += static_cast<uint64_t>(mu[m]) * nd[k - m];
      const mp_digit q = (static_cast<mp_digit>(acc) * rho) & MP_MASK;
      mu[k] = q;
      acc += static_cast<uint64_t>(q) * nd[0];
    } else {
      for (int32_t m = k - u + 1; m < u; ++m) acc += static_cast<uint64_t>(mu[m]) * nd[k - m];
      y[k - u] = static_cast<mp_digit>(acc) & MP_MASK;
    }
    acc >>= DIGIT_BIT;
  }
  y[u] = static_cast<mp_digit>(acc);  // the result is below 2n
  subtract_if_not_below(n, y);
}

void montgomery_double(const montgomery_modulus& n, mp_digit* x) {
  const int32_t u = n.used;
  mp_digit carry = 0;
  for (int32_t i = 0; i < u; ++i) {
    const mp_digit d = x[i];
    x[i] = ((d << 1) | carry) & MP_MASK;
    carry = d >> (DIGIT_BIT - 1);
  }
  x[u] = carry;
  subtract_if_not_below(n, x);
}
