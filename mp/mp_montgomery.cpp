// Montgomery arithmetic: rho for an odd modulus n, the norm R mod n and the
// reduction x -> x * R^-1 mod n, with R = 2^(31 * used(n)).
#include <cstring>

#include "mp/internal/temporaries.h"
#include "mp/mp_base.h"

void mp_montgomery_setup(const mp_int& n, mp_digit& rho) {
  if (mp_error != 0) return;
  const mp_digit b = n.used > 0 ? n.pdigits[0] : 0;
  if ((b & 1) == 0) throw MPXBadArg("mp_montgomery_setup: n is even");
  // Inverse of b modulo 2^4, then three Newton steps: 8, 16 and 32 correct bits.
  mp_digit x = (((b + 2) & 4) << 1) + b;
  x *= 2 - b * x;
  x *= 2 - b * x;
  x *= 2 - b * x;
  rho = (0x80000000u - x) & MP_MASK;
}

void mp_montgomery_calcnorm(mp_int& a, const mp_int& b) {
  if (mp_error != 0) return;
  if (&a == &b) {
    // a is about to be overwritten: keep the modulus in a copy.
    mp_temporaries<1> temps;
    mp_init_copy(temps.v[0], b);
    mp_montgomery_calcnorm(a, temps.v[0]);
    return;
  }
  // Start from the largest power of two below b, then double up to 2^(31 * used)
  // with one conditional subtraction per doubling.
  const int32_t u = b.used;
  int32_t k = mp_bitsize(b) % DIGIT_BIT;
  if (u > 1) {
    mp_set_pow2(a, DIGIT_BIT * (u - 1) + k - 1);
  } else {
    mp_set(a, 1);
    k = 1;
  }
  if (mp_error != 0) return;
  for (; k <= DIGIT_BIT; ++k) {
    mp_shl1(a, a);
    if (mp_cmp_mag(a, b) >= 0) s_mp_sub(a, b, a);
    if (mp_error != 0) return;
  }
}

void mp_montgomery_reduce(mp_int& x, const mp_int& n, mp_digit rho) {
  if (mp_error != 0) return;
  const int32_t u = n.used;
  if (u < 1) return;
  const int32_t digs = 2 * u + 1;
  if (x.alloc < digs) {
    mp_grow(x, digs);
    if (mp_error != 0) return;
  }

  // Product scanning with a 128-bit column accumulator. Columns 0..u-1 choose
  // mu_i so that column i vanishes; mu_i is kept in x[i], whose input is consumed.
  // Columns u..2u give the digits of (x + mu * n) / R, written over the mu values
  // that no later column needs. The digits above the old top are zero.
  mp_digit* const xd = x.pdigits;
  const mp_digit* const nd = n.pdigits;
  unsigned __int128 acc = 0;
  for (int32_t i = 0; i < u; ++i) {
    acc += xd[i];
    for (int32_t j = 0; j < i; ++j) acc += static_cast<uint64_t>(xd[j]) * nd[i - j];
    const mp_digit mu = (static_cast<mp_digit>(acc) * rho) & MP_MASK;
    xd[i] = mu;
    acc += static_cast<uint64_t>(mu) * nd[0];
    acc >>= DIGIT_BIT;  // the low 31 bits are zero now
  }
  for (int32_t i = u; i < 2 * u; ++i) {
    acc += xd[i];
    for (int32_t j = i - u + 1; j < u; ++j) acc += static_cast<uint64_t>(xd[j]) * nd[i - j];
    xd[i - u] = static_cast<mp_digit>(acc) & MP_MASK;
    acc >>= DIGIT_BIT;
  }
  acc += xd[2 * u];
  xd[u] = static_cast<mp_digit>(acc);  // the result is below 2n: at most one more digit
  std::memset(xd + u + 1, 0, static_cast<size_t>(u) * sizeof(mp_digit));
  x.used = u + 1;
  mp_clamp(x);
  if (mp_cmp_mag(x, n) >= 0) s_mp_sub(x, n, x);
}
