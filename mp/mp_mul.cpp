// Multiplication and squaring: the size dispatch, the chunked product of unbalanced
// operands, the school-book product and square, and read-only digit views.
#include <algorithm>

#include "mp/mp_base.h"
#include "mp/mp_temporaries.h"

namespace {

// t := t + r * B^offset in place; t's array must hold the sum.
void add_at(mp_int& t, const mp_int& r, int32_t offset) {
  mp_digit* const pt = t.pdigits + offset;
  const mp_digit* const pr = r.pdigits;
  mp_digit carry = 0;
  int32_t i = 0;
  for (; i < r.used; ++i) {
    const mp_digit s = pt[i] + pr[i] + carry;
    pt[i] = s & MP_MASK;
    carry = s >> DIGIT_BIT;
  }
  for (; carry != 0; ++i) {
    const mp_digit s = pt[i] + carry;
    pt[i] = s & MP_MASK;
    carry = s >> DIGIT_BIT;
  }
  t.used = std::max(t.used, offset + i);
}

// c := |L| * |S| for L at least twice as long as S. L is cut into chunks of S's
// length, so every partial product is balanced. Each partial product is added into
// T at its digit position, which keeps the work linear in the number of chunks.
void mul_chunked(const mp_int& L, const mp_int& S, mp_int& c) {
  const int32_t max = L.used;
  const int32_t min = S.used;
  const int32_t n = max / min;
  mp_temporaries<2> temps;
  auto& [t, r] = temps.v;
  mp_init_size(t, max + min);  // the whole product: T is never reallocated
  mp_init(r);
  if (mp_error != 0) return;
  mp_int s = S;  // shares S's digits; never released
  s.sign = 0;
  mp_int v{};
  // The top chunk (j = n) holds the max - n*min leading digits, possibly none.
  for (int32_t j = 0; j <= n; ++j) {
    s_mp_slice(L, j * min, j * min + min - 1, v);
    mp_mul(v, s, r);
    if (mp_error != 0) return;
    add_at(t, r, j * min);
  }
  mp_clamp(t);
  mp_exch(t, c);
}

}  // namespace

void mp_mul(const mp_int& a, const mp_int& b, mp_int& c) {
  if (mp_error != 0) return;
  if (&a == &b) {
    mp_sqr(a, c);
    return;
  }
  const bool negative = a.sign != b.sign;  // noted before c, which may be a or b, is written
  const mp_int& L = a.used >= b.used ? a : b;
  const mp_int& S = a.used >= b.used ? b : a;
  const int32_t max = L.used;
  const int32_t min = S.used;
  if (min == 0) {  // before chunking, which divides by min
    mp_zero(c);
    return;
  }
  if (min >= mp_karatsuba_mul_cutoff && max >= 2 * min) {
    mul_chunked(L, S, c);
  } else if (min >= mp_toom3_mul_cutoff) {
    mp_toom3_mul(a, b, c);
  } else if (min >= mp_karatsuba_mul_cutoff) {
    mp_karatsuba_mul(a, b, c);
  } else if (a.used == 1) {
    mp_mul_d(b, a.pdigits[0], c);
  } else if (b.used == 1) {
    mp_mul_d(a, b.pdigits[0], c);
  } else {
    s_mp_mul(a, b, c, a.used + b.used + 1);
  }
  if (mp_error != 0) return;
  c.sign = negative && c.used > 0 ? 1 : 0;
}

void mp_sqr(const mp_int& a, mp_int& b) {
  if (mp_error != 0) return;
  if (a.used >= mp_toom3_sqr_cutoff)
    mp_toom3_sqr(a, b);
  else if (a.used >= mp_karatsuba_sqr_cutoff)
    mp_karatsuba_sqr(a, b);
  else
    s_mp_sqr(a, b);
  if (mp_error != 0) return;
  b.sign = 0;
}

void s_mp_mul(const mp_int& a, const mp_int& b, mp_int& c, int32_t digs) {
  if (mp_error != 0) return;
  // The product has at most a.used + b.used digits; a larger limit changes nothing.
  digs = std::min(digs, a.used + b.used);
  if (a.used == 0 || b.used == 0 || digs <= 0) {
    mp_zero(c);
    return;
  }
  mp_int t{};
  mp_init_size(t, digs);
  if (mp_error != 0) return;
  t.used = digs;

  // Row by row: T[ix..] += a[ix] * b, each row cut at the digit limit.
  mp_digit* const pt = t.pdigits;
  const mp_digit* const pa = a.pdigits;
  const mp_digit* const pb = b.pdigits;
  const int32_t rows = std::min(a.used, digs);
  const int32_t nb = b.used;
  for (int32_t ix = 0; ix < rows; ++ix) {
    const uint64_t u = pa[ix];
    if (u == 0) continue;
    const int32_t cols = std::min(nb, digs - ix);
    mp_digit* const row = pt + ix;
    uint64_t carry = 0;
    for (int32_t iy = 0; iy < cols; ++iy) {
      const uint64_t r = row[iy] + u * pb[iy] + carry;
      row[iy] = static_cast<mp_digit>(r) & MP_MASK;
      carry = r >> DIGIT_BIT;
    }
    if (ix + cols < digs) row[cols] = static_cast<mp_digit>(carry);  // still zero there
  }

  mp_clamp(t);
  mp_exch(t, c);
  mp_clear(t);
}

void s_mp_sqr(const mp_int& a, mp_int& b) {
  if (mp_error != 0) return;
  const int32_t n = a.used;
  if (n < 1) {
    mp_zero(b);
    return;
  }
  mp_int t{};
  mp_init_size(t, 2 * n + 1);
  if (mp_error != 0) return;
  t.used = 2 * n + 1;

  // Column by column (product scanning): column k is the sum of a[i] * a[k - i];
  // each cross product (i < k - i) is formed once and doubled. A 128-bit
  // accumulator holds the column and the carry of the columns below.
  mp_digit* const pt = t.pdigits;
  const mp_digit* const pa = a.pdigits;
  unsigned __int128 acc = 0;
  for (int32_t k = 0; k < 2 * n - 1; ++k) {
    int32_t i = k < n ? 0 : k - n + 1;
    int32_t j = k - i;
    unsigned __int128 cross = 0;
    for (; i < j; ++i, --j) cross += static_cast<uint64_t>(pa[i]) * pa[j];
    acc += cross << 1;
    if (i == j) acc += static_cast<uint64_t>(pa[i]) * pa[i];
    pt[k] = static_cast<mp_digit>(acc) & MP_MASK;
    acc >>= DIGIT_BIT;
  }
  pt[2 * n - 1] = static_cast<mp_digit>(acc);  // below 2^31: the square has 2n digits

  mp_clamp(t);
  mp_exch(t, b);
  mp_clear(t);
}

void s_mp_slice(const mp_int& a, int32_t lo, int32_t hi, mp_int& v) {
  if (mp_error != 0) return;
  lo = std::max(lo, 0);  // the run is cut to the digits that exist, at both ends
  if (lo >= a.used || hi < lo) {
    v.pdigits = a.pdigits;
    v.used = 0;
  } else {
    hi = std::min(hi, a.used - 1);
    v.pdigits = a.pdigits + lo;
    v.used = hi - lo + 1;
  }
  v.sign = 0;
  v.magic = MP_MAGIC;
  while (v.used > 0 && v.pdigits[v.used - 1] == 0) --v.used;
  v.alloc = v.used;
}
