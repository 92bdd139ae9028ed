// Products and squares by number-theoretic transforms: three primes below 2^62,
// power-of-two transforms with lazy butterflies (values kept below 2p or 4p and
// reduced only where a bound requires it), twiddle factors with precomputed
// quotients for multiplications by a constant, Montgomery multiplication for the
// pointwise products, and the Chinese remainder theorem for the exact result.
#include "mp/internal/ntt.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>

#include "mp/mp_types.h"

namespace {

using u128 = unsigned __int128;

constexpr uint64_t mulhi(uint64_t a, uint64_t b) { return static_cast<uint64_t>((u128{a} * b) >> 64); }

constexpr uint64_t mulmod(uint64_t a, uint64_t b, uint64_t p) {
  return static_cast<uint64_t>((u128{a} * b) % p);
}

constexpr uint64_t powmod(uint64_t b, uint64_t e, uint64_t p) {
  uint64_t r = 1;
  for (; e != 0; e >>= 1, b = mulmod(b, b, p))
    if (e & 1) r = mulmod(r, b, p);
  return r;
}

// x^-1 mod 2^64 for odd x: each Newton step doubles the correct low bits (3 at the start).
constexpr uint64_t inverse_mod_word(uint64_t x) {
  uint64_t y = x;
  for (int i = 0; i < 5; ++i) y *= 2 - x * y;
  return y;
}

// floor(w * 2^64 / p) for w < p: the quotient that turns a product by the constant
// w into two word products and a correction (Shoup's method).
constexpr uint64_t shoup_quotient(uint64_t w, uint64_t p) { return static_cast<uint64_t>((u128{w} << 64) / p); }

// One transform prime p = c * 2^k + 1 < 2^62 and its constants.
struct Modulus {
  uint64_t p;
  uint64_t generator;  // a primitive root modulo p
  uint64_t p_inv;      // p^-1 mod 2^64
  uint64_t r64;        // 2^64 mod p
  uint64_t r64_q;      // shoup_quotient(r64)
  constexpr Modulus(uint64_t prime, uint64_t root)
      : p(prime),
        generator(root),
        p_inv(inverse_mod_word(prime)),
        r64(static_cast<uint64_t>((u128{1} << 64) % prime)),
        r64_q(shoup_quotient(static_cast<uint64_t>((u128{1} << 64) % prime), prime)) {}
};

// 2^41 divides p - 1 for each, far more than the longest transform needs, and
// 2^62 - p < 2^47 (see load). The CRT below relies on the order: p1 > p2 > p3 and
// p1 < 2 * p3.
constexpr Modulus P1(0x3fffc00000000001, 11);
constexpr Modulus P2(0x3fffbe0000000001, 3);
constexpr Modulus P3(0x3fff840000000001, 19);
constexpr int TRANSFORM_ORDER_LIMIT = 41;

// x * w mod p, lazily: in [0, 2p) for any 64-bit x, given w < p and wq = shoup_quotient(w).
inline uint64_t mul_shoup(uint64_t x, uint64_t w, uint64_t wq, uint64_t p) { return x * w - mulhi(x, wq) * p; }

inline uint64_t reduce_once(uint64_t x, uint64_t bound) { return x >= bound ? x - bound : x; }

// x * y * 2^-64 mod p in [0, p), for x * y < p * 2^64 (Montgomery reduction).
inline uint64_t mul_montgomery(uint64_t x, uint64_t y, const Modulus& m) {
  const u128 t = u128{x} * y;
  const uint64_t q = static_cast<uint64_t>(t) * m.p_inv;
  const uint64_t h = static_cast<uint64_t>(t >> 64);
  const uint64_t s = mulhi(q, m.p);  // the low words of t and q * p agree
  return h >= s ? h - s : h - s + m.p;
}

// shoup_quotient(w) for w < p without a division: w * 2^64 = wq * p + c with
// c = w * 2^64 mod p, so wq = -c * p^-1 mod 2^64.
inline uint64_t quotient_of(uint64_t w, const Modulus& m) {
  const uint64_t c = reduce_once(mul_shoup(w, m.r64, m.r64_q, m.p), m.p);
  return (0 - c) * m.p_inv;
}

// The twiddle factors of a transform of length n (a power of two, at least 2): for
// each layer half-length len, w[len + j] = omega_{2 len}^j for j < len, and
// wq[i] = shoup_quotient(w[i]). Entry 0 is unused.
void build_twiddles(const Modulus& m, size_t n, uint64_t* w, uint64_t* wq) {
  const size_t half = n / 2;
  const uint64_t omega = powmod(m.generator, (m.p - 1) / n, m.p);
  const uint64_t omega_q = shoup_quotient(omega, m.p);
  uint64_t x = 1;
  for (size_t j = 0; j < half; ++j) {
    w[half + j] = x;
    x = reduce_once(mul_shoup(x, omega, omega_q, m.p), m.p);
  }
  for (size_t len = half / 2; len >= 1; len /= 2)
    for (size_t j = 0; j < len; ++j) w[len + j] = w[2 * len + 2 * j];
  w[0] = 0;
  wq[0] = 0;
  for (size_t i = 1; i < n; ++i) wq[i] = quotient_of(w[i], m);
}

// Forward transform (decimation in frequency, natural order in, bit-reversed order
// out) of x[0 .. n) with values in [0, 2p), which they stay in.
void forward_layer(uint64_t* x, size_t n, size_t len, const uint64_t* w, const uint64_t* wq, uint64_t p) {
  const uint64_t p2 = 2 * p;
  w += len;
  wq += len;
  for (size_t s = 0; s < n; s += 2 * len) {
    uint64_t* lo = x + s;
    uint64_t* hi = lo + len;
    for (size_t j = 0; j < len; ++j) {
      const uint64_t u = lo[j], v = hi[j];
      lo[j] = reduce_once(u + v, p2);
      hi[j] = mul_shoup(u - v + p2, w[j], wq[j], p);
    }
  }
}

void forward(uint64_t* x, size_t n, const uint64_t* w, const uint64_t* wq, uint64_t p) {
  if (n <= static_cast<size_t>(MPW_NTT_CACHE_BLOCK_WORDS)) {
    for (size_t len = n / 2; len >= 1; len /= 2) forward_layer(x, n, len, w, wq, p);
    return;
  }
  forward_layer(x, n, n / 2, w, wq, p);
  forward(x, n / 2, w, wq, p);
  forward(x + n / 2, n / 2, w, wq, p);
}

// Inverse transform without the division by n (decimation in time, bit-reversed
// order in, natural order out) of x[0 .. n) with values in [0, 4p), which they stay
// in. omega^-j = -omega^(len - j) for the layer of half-length len, and the quotient
// of p - w is ~wq.
void inverse_layer(uint64_t* x, size_t n, size_t len, const uint64_t* w, const uint64_t* wq, uint64_t p) {
  const uint64_t p2 = 2 * p;
  w += 2 * len;
  wq += 2 * len;
  for (size_t s = 0; s < n; s += 2 * len) {
    uint64_t* lo = x + s;
    uint64_t* hi = lo + len;
    {
      const uint64_t u = reduce_once(lo[0], p2);
      const uint64_t t = reduce_once(hi[0], p2);
      lo[0] = u + t;
      hi[0] = u - t + p2;
    }
    for (size_t j = 1; j < len; ++j) {
      const uint64_t u = reduce_once(lo[j], p2);
      const uint64_t t = mul_shoup(hi[j], p - w[-static_cast<ptrdiff_t>(j)], ~wq[-static_cast<ptrdiff_t>(j)], p);
      lo[j] = u + t;
      hi[j] = u - t + p2;
    }
  }
}

void inverse(uint64_t* x, size_t n, const uint64_t* w, const uint64_t* wq, uint64_t p) {
  if (n <= static_cast<size_t>(MPW_NTT_CACHE_BLOCK_WORDS)) {
    for (size_t len = 1; len < n; len *= 2) inverse_layer(x, n, len, w, wq, p);
    return;
  }
  inverse(x, n / 2, w, wq, p);
  inverse(x + n / 2, n / 2, w, wq, p);
  inverse_layer(x, n, n / 2, w, wq, p);
}

// x[0 .. n) := a[0 .. an) reduced into [0, 2p), then zeros. With p = 2^62 - d,
// d < 2^47, a - (a >> 62) * p = (a mod 2^62) + (a >> 62) * d is below 2p.
void load(uint64_t* x, size_t n, const uint64_t* a, size_t an, uint64_t p) {
  for (size_t i = 0; i < an; ++i) x[i] = a[i] - (a[i] >> 62) * p;
  for (size_t i = an; i < n; ++i) x[i] = 0;
}

// One residue of the product: x := a * b (or a^2 when b is null) modulo m, scaled
// by n * 2^-64 (the unnormalised inverse transform and the Montgomery factor),
// values in [0, 4p). y is scratch of n words for b's transform.
void residue_product(const Modulus& m, size_t n, uint64_t* w, uint64_t* wq, uint64_t* x, const uint64_t* a,
                     size_t an, uint64_t* y, const uint64_t* b, size_t bn) {
  build_twiddles(m, n, w, wq);
  load(x, n, a, an, m.p);
  forward(x, n, w, wq, m.p);
  if (b) {
    load(y, n, b, bn, m.p);
    forward(y, n, w, wq, m.p);
    for (size_t i = 0; i < n; ++i) x[i] = mul_montgomery(x[i], y[i], m);
  } else {
    for (size_t i = 0; i < n; ++i) x[i] = mul_montgomery(x[i], x[i], m);
  }
  inverse(x, n, w, wq, m.p);
}

// Multiplication by 2^64 / n modulo m: undoes the scaling of residue_product.
struct Unscale {
  uint64_t c, cq, p;
  Unscale(const Modulus& m, size_t n)
      : c(mulmod(m.r64, m.p - (m.p - 1) / n, m.p)), cq(shoup_quotient(c, m.p)), p(m.p) {}
  uint64_t operator()(uint64_t x) const { return reduce_once(mul_shoup(x, c, cq, p), p); }
};

// A constant factor modulo p, with its quotient for mul_shoup.
struct Factor {
  uint64_t w, wq;
  constexpr Factor(uint64_t value, uint64_t p) : w(value), wq(shoup_quotient(value, p)) {}
};

constexpr Factor INV_P1_MOD_P2(powmod(P1.p % P2.p, P2.p - 2, P2.p), P2.p);
constexpr Factor P1_MOD_P3(P1.p % P3.p, P3.p);
constexpr Factor INV_P1P2_MOD_P3(powmod(mulmod(P1.p % P3.p, P2.p % P3.p, P3.p), P3.p - 2, P3.p), P3.p);
constexpr u128 P1P2 = u128{P1.p} * P2.p;

// r[0 .. rn) := the sum of the coefficients c_k * 2^(64 k), k < rn - 1, where c_k is
// the number below p1 p2 p3 with the residues x1[k], x2[k], x3[k] (Garner's form
// c = v1 + v2 p1 + v3 p1 p2). The sum fits rn words.
void recombine(uint64_t* r, size_t rn, size_t n, const uint64_t* x1, const uint64_t* x2, const uint64_t* x3) {
  const Unscale u1(P1, n), u2(P2, n), u3(P3, n);
  uint64_t acc0 = 0, acc1 = 0;  // the carry into word k, below 2^155
  for (size_t k = 0; k + 1 < rn; ++k) {
    const uint64_t v1 = u1(x1[k]);
    const uint64_t r2 = u2(x2[k]);
    const uint64_t d2 = r2 + P2.p - reduce_once(v1, P2.p);
    const uint64_t v2 = reduce_once(mul_shoup(reduce_once(d2, P2.p), INV_P1_MOD_P2.w, INV_P1_MOD_P2.wq, P2.p), P2.p);
    const uint64_t r3 = u3(x3[k]);
    const uint64_t s3 = reduce_once(reduce_once(v1, P3.p) +
                                        reduce_once(mul_shoup(v2, P1_MOD_P3.w, P1_MOD_P3.wq, P3.p), P3.p),
                                    P3.p);
    const uint64_t d3 = reduce_once(r3 + P3.p - s3, P3.p);
    const uint64_t v3 = reduce_once(mul_shoup(d3, INV_P1P2_MOD_P3.w, INV_P1P2_MOD_P3.wq, P3.p), P3.p);

    // acc += v1 + v2 * p1 + v3 * p1 p2, then word k leaves it.
    const u128 low = u128{v2} * P1.p + v1;
    const u128 top_lo = u128{v3} * static_cast<uint64_t>(P1P2);
    const u128 top_hi = u128{v3} * static_cast<uint64_t>(P1P2 >> 64);
    u128 sum = u128{acc0} + static_cast<uint64_t>(low) + static_cast<uint64_t>(top_lo);
    r[k] = static_cast<uint64_t>(sum);
    sum = (sum >> 64) + acc1 + static_cast<uint64_t>(low >> 64) + static_cast<uint64_t>(top_lo >> 64) +
          static_cast<uint64_t>(top_hi);
    acc0 = static_cast<uint64_t>(sum);
    acc1 = static_cast<uint64_t>(sum >> 64) + static_cast<uint64_t>(top_hi >> 64);
  }
  r[rn - 1] = acc0;
}

// The transform length for a product of rn words: the power of two that holds the
// rn - 1 coefficients of the convolution, at least 2.
size_t transform_length(size_t rn) { return std::max<size_t>(std::bit_ceil(rn - 1), 2); }

// One block of `words` words from the library's heap, released on every way out.
class Scratch {
 public:
  Scratch(size_t words, const char* message) {
    p_ = mp_getmem(static_cast<int32_t>(words * sizeof(uint64_t)));
    if (!p_) throw MPXMemory(message);
  }
  ~Scratch() { mp_freemem(p_, 0); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  uint64_t* words() const { return static_cast<uint64_t*>(p_); }

 private:
  void* p_;
};

void product(mp_word* r, const mp_word* a, int32_t an_, const mp_word* b, int32_t bn_, const char* message) {
  MP_ASSERT(an_ > 0 && (!b || bn_ > 0) && int64_t{an_} + (b ? bn_ : an_) <= NTT_MAX_PRODUCT_WORDS,
            "0 < an, bn and an + bn <= NTT_MAX_PRODUCT_WORDS");
  static_assert(std::bit_width(static_cast<uint32_t>(NTT_MAX_PRODUCT_WORDS)) - 1 <= TRANSFORM_ORDER_LIMIT);
  static_assert(6 * int64_t{NTT_MAX_PRODUCT_WORDS} * sizeof(mp_word) <= INT32_MAX);  // mp_getmem's size
  const size_t an = static_cast<size_t>(an_), bn = static_cast<size_t>(bn_);
  const size_t rn = an + (b ? bn : an);
  const size_t n = transform_length(rn);
  Scratch scratch((b ? 6 : 5) * n, message);
  uint64_t* const w = scratch.words();
  uint64_t* const wq = w + n;
  uint64_t* const x1 = wq + n;
  uint64_t* const x2 = x1 + n;
  uint64_t* const x3 = x2 + n;
  uint64_t* const y = b ? x3 + n : nullptr;
  residue_product(P1, n, w, wq, x1, a, an, y, b, bn);
  residue_product(P2, n, w, wq, x2, a, an, y, b, bn);
  residue_product(P3, n, w, wq, x3, a, an, y, b, bn);
  recombine(r, rn, n, x1, x2, x3);
}

}  // namespace

void mpw_ntt_mul(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn) {
  product(r, a, an, b, bn, "mpw_ntt_mul: alloc");
}

void mpw_ntt_sqr(mp_word* r, const mp_word* a, int32_t an) {
  product(r, a, an, nullptr, 0, "mpw_ntt_sqr: alloc");
}
