// Products and squares of any size on 64-bit words: the one choice of a method by
// the library's cutoffs, the school-book kernels, Karatsuba, Toom-3 and the chunked
// product of unbalanced operands (the transform product is in ntt.cpp).
//
// A size in words is compared with the digit cutoffs through the digits a piece of
// that many words fills (ceil(64 n / 31)). Each method writes its sub-products
// straight into r where they belong and keeps the others in the caller's scratch,
// handing the rest of the scratch down to the next level.
#include <algorithm>

#include "mp/internal/ntt.h"
#include "mp/internal/words.h"

namespace {

// The fewest words for which a split gives sub-products of fewer words (Karatsuba's
// are ceil(m/2) + 1 words, Toom-3's ceil(m/3) + 1). Shorter pieces (possible only
// with cutoffs of a few digits) go to the school-book kernel.
constexpr int32_t TOOM3_MIN_WORDS = 3;
constexpr int32_t KARATSUBA_MIN_WORDS = 4;

// Scratch words of one level of each method for operands of at most m words,
// and the size of their sub-products.
int64_t karatsuba_level(int32_t m, int32_t& sub) {
  const int32_t k = (m + 1) / 2;
  sub = k + 1;
  return 4 * int64_t{k} + 4;  // two sums of k + 1 words, their product
}
int64_t toom3_level(int32_t m, int32_t& sub) {
  const int32_t k = (m + 2) / 3;
  sub = k + 1;
  return 6 * (int64_t{k} + 1) + 3 * (2 * int64_t{k} + 2);  // six values, three products
}

// r[0 .. n) := a[0 .. an) with zero words above.
void copy_padded(mp_word* r, int32_t n, const mp_word* a, int32_t an) {
  mpw_copy(r, a, an);
  mpw_zero(r + an, n - an);
}

// r[0 .. rn) := r + a (a of an <= rn words); the carry out of r is zero by the caller's bound.
void add_into(mp_word* r, int32_t rn, const mp_word* a, int32_t an) {
  an = mpw_normalized(a, an);
  if (an > 0) mpw_add(r, r, rn, a, an);
}

// A piece of an operand: words lo .. lo + len - 1, cut to the words that exist and
// without its leading zero words.
struct Piece {
  const mp_word* p;
  int32_t n;
};
Piece piece(const mp_word* a, int32_t an, int32_t lo, int32_t len) {
  if (lo >= an) return {a, 0};
  return {a + lo, mpw_normalized(a + lo, std::min(len, an - lo))};
}

// r := x + y as a value of exactly n words (n above both lengths).
void sum(mp_word* r, int32_t n, Piece x, Piece y) {
  if (x.n < y.n) std::swap(x, y);
  copy_padded(r, n, x.p, x.n);
  add_into(r, n, y.p, y.n);
}

// r[0 .. rn) := x * y, for a product that fits rn words.
void product_at(mp_word* r, int32_t rn, Piece x, Piece y, mp_word* scratch) {
  if (x.n == 0 || y.n == 0) {
    mpw_zero(r, rn);
    return;
  }
  mpw_mul(r, x.p, x.n, y.p, y.n, scratch);
  mpw_zero(r + x.n + y.n, rn - x.n - y.n);
}

// r[0 .. an + bn) := a * b by the school-book kernel, for operands too short to split.
void basecase(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn) {
  if (an < bn) {
    std::swap(a, b);
    std::swap(an, bn);
  }
  if (bn == 0)
    mpw_zero(r, an);
  else
    mpw_mul_basecase(r, a, an, b, bn);
}

// Signed r := x - y, magnitude in n words; returns true when negative.
bool difference(mp_word* r, int32_t n, const mp_word* x, const mp_word* y) {
  if (mpw_cmp(x, y, n) >= 0) {
    mpw_sub_n(r, x, y, n);
    return false;
  }
  mpw_sub_n(r, y, x, n);
  return true;
}

// The Toom-3 interpolation and assembly for products and squares. On entry r
// holds p(0) in words 0 .. 2k (zero above it up to 4k) and p(infinity) from word
// 4k up to rn; pm1 (with its sign), p1 and p2 hold p(-1), p(1), p(2) in pn words
// each. Forms the middle coefficients and adds them in at k, 2k and 3k words.
void toom3_interpolate(mp_word* r, int32_t rn, int32_t k, mp_word* pm1, bool pm1_negative, mp_word* p1,
                       mp_word* p2, int32_t pn) {
  const mp_word* const p0 = r;
  const int32_t p0n = std::min(2 * k, rn);
  const mp_word* const pinf = r + 4 * k;
  const int32_t pinfn = std::max(0, rn - 4 * k);
  // p2 := (p(2) - p(-1)) / 3
  if (pm1_negative)
    mpw_add_n(p2, p2, pm1, pn);
  else
    mpw_sub_n(p2, p2, pm1, pn);
  mpw_divexact_by3(p2, pn);
  // pm1 := (p(1) - p(-1)) / 2 = c1 + c3
  if (pm1_negative)
    mpw_add_n(pm1, p1, pm1, pn);
  else
    mpw_sub_n(pm1, p1, pm1, pn);
  mpw_rshift(pm1, pm1, pn, 1);
  // p1 := p(1) - c0 = c1 + c2 + c3 + c4
  mpw_sub(p1, p1, pn, p0, std::min(p0n, pn));
  // p2 := (p2 - p1) / 2 - 2 c4 = c3
  mpw_sub_n(p2, p2, p1, pn);
  mpw_rshift(p2, p2, pn, 1);
  const int32_t cinf = std::min(pinfn, pn);
  mpw_sub(p2, p2, pn, pinf, cinf);
  mpw_sub(p2, p2, pn, pinf, cinf);
  // p1 := p1 - c4 - (c1 + c3) = c2; pm1 := (c1 + c3) - c3 = c1
  mpw_sub(p1, p1, pn, pinf, cinf);
  mpw_sub_n(p1, p1, pm1, pn);
  mpw_sub_n(pm1, pm1, p2, pn);
  add_into(r + k, rn - k, pm1, pn);
  add_into(r + 2 * k, rn - 2 * k, p1, pn);
  add_into(r + 3 * k, rn - 3 * k, p2, pn);
}

}  // namespace

mpw_method mpw_product_method(int32_t min_digits, bool unbalanced, bool square, bool piece) {
  if (min_digits >= (square ? mp_ntt_sqr_cutoff : mp_ntt_mul_cutoff)) return mpw_method::ntt;
  if (piece && min_digits < (square ? mp_basecase_sqr_cutoff : mp_basecase_mul_cutoff))
    return mpw_method::basecase;
  const int32_t toom3 = square ? mp_toom3_sqr_cutoff : mp_toom3_mul_cutoff;
  const int32_t karatsuba = square ? mp_karatsuba_sqr_cutoff : mp_karatsuba_mul_cutoff;
  mpw_method method = mpw_method::basecase;
  if (min_digits >= toom3 && (!piece || min_digits >= mpw_digits_for_words(TOOM3_MIN_WORDS)))
    method = mpw_method::toom3;
  else if (min_digits >= karatsuba && (!piece || min_digits >= mpw_digits_for_words(KARATSUBA_MIN_WORDS)))
    method = mpw_method::karatsuba;
  if (method != mpw_method::basecase && unbalanced && !square) return mpw_method::chunked;
  return method;
}

int64_t mpw_mul_scratch(int32_t an, int32_t bn) {
  // The deepest chain of levels for the longer operand, each level taking the
  // larger of the two methods' needs; a chunked product adds one chunk's product.
  int32_t m = std::max(an, bn);
  const int32_t s = std::min(an, bn);
  int64_t total = 2 * int64_t{s} + 2;
  while (m > 2) {
    int32_t ksub = 0, tsub = 0;
    const int64_t kneed = karatsuba_level(m, ksub);
    const int64_t tneed = toom3_level(m, tsub);
    total += std::max(kneed, tneed);
    const int32_t next = std::max(ksub, tsub);
    m = next < m ? next : m - 1;
  }
  return total + 16;  // two-word pieces that carry into a third word
}

void mpw_mul(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn, mp_word* scratch) {
  const int32_t rn = an + bn;
  an = mpw_normalized(a, an);
  bn = mpw_normalized(b, bn);
  if (an < bn) {
    std::swap(a, b);
    std::swap(an, bn);
  }
  if (bn == 0) {
    mpw_zero(r, rn);
    return;
  }
  mpw_zero(r + an + bn, rn - an - bn);
  const mpw_method method = mpw_product_method(mpw_digits_for_words(bn), an >= 2 * bn, false, true);
  if (method != mpw_method::ntt && bn == 1) {
    r[an] = mpw_mul_1(r, a, an, b[0]);
    return;
  }
  mpw_mul_by(method, r, a, an, b, bn, scratch);
}

void mpw_mul_by(mpw_method method, mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn,
                mp_word* scratch) {
  switch (method) {
    case mpw_method::ntt:
      mpw_ntt_mul(r, a, an, b, bn);
      break;
    case mpw_method::chunked:
      mpw_chunked_mul(r, a, an, b, bn, scratch);
      break;
    case mpw_method::toom3:
      mpw_toom3_mul(r, a, an, b, bn, scratch);
      break;
    case mpw_method::karatsuba:
      mpw_karatsuba_mul(r, a, an, b, bn, scratch);
      break;
    case mpw_method::basecase:
      mpw_mul_basecase(r, a, an, b, bn);
      break;
  }
}

void mpw_sqr(mp_word* r, const mp_word* a, int32_t n, mp_word* scratch) {
  const int32_t rn = 2 * n;
  n = mpw_normalized(a, n);
  mpw_zero(r + 2 * n, rn - 2 * n);
  if (n == 0) return;
  mpw_sqr_by(mpw_product_method(mpw_digits_for_words(n), false, true, true), r, a, n, scratch);
}

void mpw_sqr_by(mpw_method method, mp_word* r, const mp_word* a, int32_t n, mp_word* scratch) {
  switch (method) {
    case mpw_method::ntt:
      mpw_ntt_sqr(r, a, n);
      break;
    case mpw_method::toom3:
      mpw_toom3_sqr(r, a, n, scratch);
      break;
    case mpw_method::karatsuba:
      mpw_karatsuba_sqr(r, a, n, scratch);
      break;
    case mpw_method::basecase:
    case mpw_method::chunked:
      mpw_sqr_basecase(r, a, n);
      break;
  }
}

void mpw_chunked_mul(mp_word* r, const mp_word* l, int32_t ln, const mp_word* s, int32_t sn,
                     mp_word* scratch) {
  // Chunk 0 goes straight into r; every later chunk's product is added over the
  // top sn words of what r holds so far and copied above them.
  mpw_mul(r, l, sn, s, sn, scratch);
  mp_word* const t = scratch;
  mp_word* const next = scratch + 2 * sn;
  for (int32_t lo = sn; lo < ln; lo += sn) {
    const int32_t cn = std::min(sn, ln - lo);
    mpw_mul(t, l + lo, cn, s, sn, next);
    const mp_word carry = mpw_add_n(r + lo, r + lo, t, sn);
    mpw_copy(r + lo + sn, t + sn, cn);
    mpw_add_1(r + lo + sn, r + lo + sn, cn, carry);
  }
}

void mpw_karatsuba_mul(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn,
                       mp_word* scratch) {
  if (std::min(an, bn) == 0 || std::max(an, bn) < KARATSUBA_MIN_WORDS) return basecase(r, a, an, b, bn);
  const int32_t rn = an + bn;
  const int32_t k = (std::max(an, bn) + 1) / 2;
  const Piece x0 = piece(a, an, 0, k), x1 = piece(a, an, k, an);
  const Piece y0 = piece(b, bn, 0, k), y1 = piece(b, bn, k, bn);
  mp_word* const t1 = scratch;
  mp_word* const t2 = t1 + (k + 1);
  mp_word* const mid = t2 + (k + 1);
  mp_word* const next = mid + (2 * k + 2);

  sum(t1, k + 1, x1, x0);
  sum(t2, k + 1, y1, y0);
  mpw_mul(mid, t1, k + 1, t2, k + 1, next);  // (x1 + x0)(y1 + y0)
  // x0 y0 in words 0 .. 2k, x1 y1 above: they do not overlap.
  product_at(r, 2 * k, x0, y0, next);
  product_at(r + 2 * k, rn - 2 * k, x1, y1, next);
  // mid := x1 y0 + x0 y1, then added in at word k.
  mpw_sub(mid, mid, 2 * k + 2, r, 2 * k);
  mpw_sub(mid, mid, 2 * k + 2, r + 2 * k, rn - 2 * k);
  add_into(r + k, rn - k, mid, 2 * k + 2);
}

void mpw_karatsuba_sqr(mp_word* r, const mp_word* a, int32_t n, mp_word* scratch) {
  if (n < KARATSUBA_MIN_WORDS) return mpw_sqr_basecase(r, a, n);
  const int32_t rn = 2 * n;
  const int32_t k = (n + 1) / 2;
  const Piece x0 = piece(a, n, 0, k), x1 = piece(a, n, k, n);
  mp_word* const t = scratch;
  mp_word* const mid = t + (k + 1);
  mp_word* const next = mid + (2 * k + 2);

  sum(t, k + 1, x1, x0);
  mpw_sqr(mid, t, k + 1, next);  // (x1 + x0)^2
  mpw_sqr(r, a, k, next);
  mpw_sqr(r + 2 * k, a + k, n - k, next);
  mpw_sub(mid, mid, 2 * k + 2, r, 2 * k);  // 2 x0 x1
  mpw_sub(mid, mid, 2 * k + 2, r + 2 * k, rn - 2 * k);
  add_into(r + k, rn - k, mid, 2 * k + 2);
}

void mpw_toom3_mul(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn, mp_word* scratch) {
  if (std::min(an, bn) == 0 || std::max(an, bn) < TOOM3_MIN_WORDS) return basecase(r, a, an, b, bn);
  const int32_t rn = an + bn;
  const int32_t k = (std::max(an, bn) + 2) / 3;
  const int32_t vn = k + 1;       // words of a value at -1, 1 or 2
  const int32_t pn = 2 * k + 2;   // words of a product of two values
  const Piece a0 = piece(a, an, 0, k), a1 = piece(a, an, k, k), a2 = piece(a, an, 2 * k, an);
  const Piece b0 = piece(b, bn, 0, k), b1 = piece(b, bn, k, k), b2 = piece(b, bn, 2 * k, bn);
  mp_word* const ea = scratch;  // a(1), then a(2)
  mp_word* const eb = ea + vn;  // b(1), then b(2)
  mp_word* const ma = eb + vn;  // |a(-1)|
  mp_word* const mb = ma + vn;  // |b(-1)|
  mp_word* const t = mb + vn;   // a0 + a2, b0 + b2
  mp_word* const u = t + vn;
  mp_word* const pm1 = u + vn;
  mp_word* const p1 = pm1 + pn;
  mp_word* const p2 = p1 + pn;
  mp_word* const next = p2 + pn;

  // Values at -1 and 1.
  sum(t, vn, a0, a2);
  sum(u, vn, b0, b2);
  copy_padded(ea, vn, a1.p, a1.n);
  copy_padded(eb, vn, b1.p, b1.n);
  const bool a_negative = difference(ma, vn, t, ea);
  const bool b_negative = difference(mb, vn, u, eb);
  mpw_add_n(ea, t, ea, vn);
  mpw_add_n(eb, u, eb, vn);
  mpw_mul(pm1, ma, vn, mb, vn, next);
  mpw_mul(p1, ea, vn, eb, vn, next);
  // Values at 2: (a(1) + a2) * 2 - a0.
  add_into(ea, vn, a2.p, a2.n);
  mpw_lshift(ea, ea, vn, 1);
  mpw_sub(ea, ea, vn, a0.p, a0.n);
  add_into(eb, vn, b2.p, b2.n);
  mpw_lshift(eb, eb, vn, 1);
  mpw_sub(eb, eb, vn, b0.p, b0.n);
  mpw_mul(p2, ea, vn, eb, vn, next);
  // Values at 0 and infinity straight into r.
  product_at(r, std::min(4 * k, rn), a0, b0, next);
  if (rn > 4 * k) product_at(r + 4 * k, rn - 4 * k, a2, b2, next);

  toom3_interpolate(r, rn, k, pm1, a_negative != b_negative, p1, p2, pn);
}

void mpw_toom3_sqr(mp_word* r, const mp_word* a, int32_t n, mp_word* scratch) {
  if (n < TOOM3_MIN_WORDS) return mpw_sqr_basecase(r, a, n);
  const int32_t rn = 2 * n;
  const int32_t k = (n + 2) / 3;
  const int32_t vn = k + 1;
  const int32_t pn = 2 * k + 2;
  const Piece a0 = piece(a, n, 0, k), a1 = piece(a, n, k, k), a2 = piece(a, n, 2 * k, n);
  mp_word* const e = scratch;  // a(1), then a(2)
  mp_word* const m = e + vn;   // |a(-1)|
  mp_word* const t = m + vn;   // a0 + a2
  mp_word* const pm1 = t + vn;
  mp_word* const p1 = pm1 + pn;
  mp_word* const p2 = p1 + pn;
  mp_word* const next = p2 + pn;

  sum(t, vn, a0, a2);
  copy_padded(e, vn, a1.p, a1.n);
  difference(m, vn, t, e);
  mpw_add_n(e, t, e, vn);
  mpw_sqr(pm1, m, vn, next);
  mpw_sqr(p1, e, vn, next);
  add_into(e, vn, a2.p, a2.n);
  mpw_lshift(e, e, vn, 1);
  mpw_sub(e, e, vn, a0.p, a0.n);
  mpw_sqr(p2, e, vn, next);
  mpw_sqr(r, a0.p, a0.n, next);
  mpw_zero(r + 2 * a0.n, 4 * k - 2 * a0.n);
  mpw_sqr(r + 4 * k, a + 2 * k, n - 2 * k, next);

  toom3_interpolate(r, rn, k, pm1, false, p1, p2, pn);
}
