// Multiplication and squaring: the size dispatch, the school-book product and square
// on digits, and read-only digit views. The methods on 64-bit words that the
// dispatch hands over to are reached through mp_mul_words / mp_sqr_words.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mp/mp_base.h"
#include "mp/internal/words.h"

namespace {

// True when no digit of c's array is one of x's significant digits.
bool apart(const mp_int& c, const mp_int& x) {
  const auto c_lo = reinterpret_cast<uintptr_t>(c.pdigits);
  const auto x_lo = reinterpret_cast<uintptr_t>(x.pdigits);
  return c_lo + c.alloc * sizeof(mp_digit) <= x_lo || x_lo + x.used * sizeof(mp_digit) <= c_lo;
}

// Where a school-book result of `digs` digits is built: straight in the output c when
// its array has room and shares no digit with an operand, saving an allocation;
// otherwise in a new temporary that is exchanged into c at the end, which is what makes
// an output that is, or overlaps, an operand safe. Every one of the digs digits must
// be written before finish().
class ProductTarget {
 public:
  ProductTarget(mp_int& c, int32_t digs, const mp_int& a, const mp_int& b)
      : c_(c), digs_(digs), direct_(c.alloc >= digs && apart(c, a) && apart(c, b)) {
    if (!direct_) mp_init_size(t_, digs);
  }
  ~ProductTarget() { mp_clear(t_); }
  ProductTarget(const ProductTarget&) = delete;
  ProductTarget& operator=(const ProductTarget&) = delete;

  mp_digit* digits() { return direct_ ? c_.pdigits : t_.pdigits; }

  // c := the digits written, clamped, sign 0.
  void finish() {
    mp_int& out = direct_ ? c_ : t_;
    if (out.used > digs_) std::memset(out.pdigits + digs_, 0, (out.used - digs_) * sizeof(mp_digit));
    out.used = digs_;
    out.sign = 0;
    mp_clamp(out);
    if (!direct_) mp_exch(t_, c_);
  }

 private:
  mp_int& c_;
  const int32_t digs_;
  const bool direct_;
  mp_int t_{};
};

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
  switch (mpw_product_method(min, max >= 2 * min, false, false)) {
    case mpw_method::ntt:
      mp_mul_words(a, b, c, mpw_method::ntt);
      break;
    case mpw_method::chunked:
      mp_mul_words(L, S, c, mpw_method::chunked);
      break;
    case mpw_method::toom3:
      mp_toom3_mul(a, b, c);
      break;
    case mpw_method::karatsuba:
      mp_karatsuba_mul(a, b, c);
      break;
    case mpw_method::basecase:
      if (a.used == 1)
        mp_mul_d(b, a.pdigits[0], c);
      else if (b.used == 1)
        mp_mul_d(a, b.pdigits[0], c);
      else if (min >= MP_SCHOOL_BOOK_WORDS_FROM)
        mp_mul_words(a, b, c, mpw_method::basecase);
      else
        s_mp_mul(a, b, c, a.used + b.used + 1);
      break;
  }
  if (mp_error != 0) return;
  c.sign = negative && c.used > 0 ? 1 : 0;
}

void mp_sqr(const mp_int& a, mp_int& b) {
  if (mp_error != 0) return;
  switch (mpw_product_method(a.used, false, true, false)) {
    case mpw_method::ntt:
      mp_sqr_words(a, b, mpw_method::ntt);
      break;
    case mpw_method::toom3:
      mp_toom3_sqr(a, b);
      break;
    case mpw_method::karatsuba:
      mp_karatsuba_sqr(a, b);
      break;
    case mpw_method::basecase:
    case mpw_method::chunked:
      if (a.used >= MP_SCHOOL_BOOK_WORDS_FROM)
        mp_sqr_words(a, b, mpw_method::basecase);
      else
        s_mp_sqr(a, b);
      break;
  }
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
  ProductTarget target(c, digs, a, b);

  // Column by column (product scanning): column k is the sum of a[i] * b[k - i]. A
  // 128-bit accumulator holds the column and the carry of the columns below. Four
  // digit products (each below 2^62) are summed in 64 bits before they reach it.
  mp_digit* const pt = target.digits();
  const mp_digit* const pa = a.pdigits;
  const mp_digit* const pb = b.pdigits;
  const int32_t na = a.used;
  const int32_t nb = b.used;
  const int32_t columns = std::min(digs, na + nb - 1);
  unsigned __int128 acc = 0;
  for (int32_t k = 0; k < columns; ++k) {
    const int32_t lo = std::max(0, k - nb + 1);
    const int32_t hi = std::min(k, na - 1);
    int32_t i = lo;
    for (; i + 3 <= hi; i += 4) {
      const mp_digit* const pbk = pb + (k - i);
      acc += static_cast<uint64_t>(pa[i]) * pbk[0] + static_cast<uint64_t>(pa[i + 1]) * pbk[-1] +
             static_cast<uint64_t>(pa[i + 2]) * pbk[-2] + static_cast<uint64_t>(pa[i + 3]) * pbk[-3];
    }
    for (; i <= hi; ++i) acc += static_cast<uint64_t>(pa[i]) * pb[k - i];
    pt[k] = static_cast<mp_digit>(acc) & MP_MASK;
    acc >>= DIGIT_BIT;
  }
  if (columns < digs) pt[columns] = static_cast<mp_digit>(acc);  // the top digit, below 2^31
  target.finish();
}

void s_mp_sqr(const mp_int& a, mp_int& b) {
  if (mp_error != 0) return;
  const int32_t n = a.used;
  if (n < 1) {
    mp_zero(b);
    return;
  }
  ProductTarget target(b, 2 * n, a, a);

  // Column by column (product scanning): column k is the sum of a[i] * a[k - i];
  // each cross product (i < k - i) is formed once and doubled. A 128-bit
  // accumulator holds the column and the carry of the columns below. Four cross
  // products (each below 2^62) are summed in 64 bits before they reach it.
  mp_digit* const pt = target.digits();
  const mp_digit* const pa = a.pdigits;
  unsigned __int128 acc = 0;
  for (int32_t k = 0; k < 2 * n - 1; ++k) {
    int32_t i = k < n ? 0 : k - n + 1;
    int32_t j = k - i;
    unsigned __int128 cross = 0;
    for (; i + 3 < j - 3; i += 4, j -= 4) {
      cross += static_cast<uint64_t>(pa[i]) * pa[j] + static_cast<uint64_t>(pa[i + 1]) * pa[j - 1] +
               static_cast<uint64_t>(pa[i + 2]) * pa[j - 2] + static_cast<uint64_t>(pa[i + 3]) * pa[j - 3];
    }
    for (; i < j; ++i, --j) cross += static_cast<uint64_t>(pa[i]) * pa[j];
    acc += cross << 1;
    if (i == j) acc += static_cast<uint64_t>(pa[i]) * pa[i];
    pt[k] = static_cast<mp_digit>(acc) & MP_MASK;
    acc >>= DIGIT_BIT;
  }
  pt[2 * n - 1] = static_cast<mp_digit>(acc);  // below 2^31: the square has 2n digits
  target.finish();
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
