// The base-2 Fermat test on 64-bit words (see fermat_words.h).
#include "numth/fermat_words.h"

#include "mp/internal/words.h"
#include "mp/internal/words_fixed.h"

namespace {

// Arithmetic modulo an odd m of n words (top word not zero) in Montgomery form,
// R = 2^(64 n). Every value is kept below m. Two ways of reducing a square:
// word by word (one multiply-add row per word), or by products for long moduli:
// with u = (t mod R) * (-m^-1 mod R) mod R, t + u m is divisible by R, and
// (t + u m) / R is below 2m.
class MontgomeryWords {
 public:
  // Words of scratch for a modulus of n words.
  static int64_t scratch_words(int32_t n) { return 7 * int64_t{n} + mpw_mul_scratch(n, n); }

  MontgomeryWords(const mp_word* m, int32_t n, bool by_products, mp_word* scratch)
      : m_(m), n_(n), minv_(mpw_montgomery_inverse(m[0])), by_products_(by_products) {
    t_ = scratch;                // the square, 2n words
    u_ = t_ + 2 * int64_t{n};    // u, 2n words (a full product, of which the low half is u)
    v_ = u_ + 2 * int64_t{n};    // u m, 2n words
    mneg_ = v_ + 2 * int64_t{n};  // -m^-1 mod R, n words
    next_ = mneg_ + n;
    if (by_products_)
      negative_inverse();
    else
      fixed_ = n <= MPW_FIXED_MAX_WORDS ? MPW_SQR_REDC_FIXED[n - 1] : nullptr;
  }

  // x := R mod m, the form of 1: from 2^(bits - 1), which is below m, by doublings.
  void one(mp_word* x, int32_t bits) const {
    mpw_zero(x, n_);
    x[(bits - 1) / WORD_BITS] = mp_word{1} << ((bits - 1) % WORD_BITS);
    for (int32_t k = bits - 1; k < WORD_BITS * n_; ++k) twice(x);
  }

  // x := 2x mod m.
  void twice(mp_word* x) const {
    const mp_word carry = mpw_lshift(x, x, n_, 1);
    if (carry != 0 || mpw_cmp(x, m_, n_) >= 0) mpw_sub_n(x, x, m_, n_);
  }

  // x := x^2 / R mod m.
  void square(mp_word* x) {
    if (fixed_ != nullptr) return fixed_(x, m_, minv_);
    mpw_sqr(t_, x, n_, next_);
    reduce(x);
  }

  // x := x / R mod m: leaves the Montgomery form.
  void leave(mp_word* x) {
    mpw_copy(t_, x, n_);
    mpw_zero(t_ + n_, n_);
    reduce(x);
  }

 private:
  // x := t / R mod m for t = t_[0 .. 2n) below m R; t_ is destroyed.
  void reduce(mp_word* x) {
    if (!by_products_) {
      mpw_redc_1(x, t_, m_, n_, minv_);
      return;
    }
    mpw_mul(u_, t_, n_, mneg_, n_, next_);
    mpw_mul(v_, u_, n_, m_, n_, next_);
    // The low halves of t and u m add up to 0 or to R: a carry exactly when t's
    // low half is not zero.
    const bool low_carry = mpw_normalized(t_, n_) != 0;
    mp_word carry = mpw_add_n(x, t_ + n_, v_ + n_, n_);
    if (low_carry) carry += mpw_add_1(x, x, n_, 1);
    if (carry != 0 || mpw_cmp(x, m_, n_) >= 0) mpw_sub_n(x, x, m_, n_);
  }

  // mneg_ := -m^-1 mod R, the quotient digits of clearing 1 + m * q word by word.
  void negative_inverse() {
    mp_word* const acc = t_;  // 1 + m * (the digits found so far), mod R
    mpw_zero(acc, n_);
    acc[0] = 1;
    for (int32_t i = 0; i < n_; ++i) {
      const mp_word q = acc[i] * minv_;
      mneg_[i] = q;
      mpw_addmul_1(acc + i, m_, n_ - i, q);
    }
  }

  const mp_word* m_;
  int32_t n_;
  mp_word minv_;  // -m^-1 mod 2^64
  bool by_products_;
  mpw_sqr_redc_fixed_fn fixed_ = nullptr;  // the square of a short modulus, reduced word by word
  mp_word* t_;
  mp_word* u_;
  mp_word* v_;
  mp_word* mneg_;
  mp_word* next_;
};

}  // namespace

bool fermat2_words(const mp_int& q) {
  int32_t n = mpw_words_for_digits(q.used);
  mpw_buffer buffer(2 * int64_t{n} + MontgomeryWords::scratch_words(n));
  mp_word* const m = buffer.get();
  mp_word* const x = m + n;
  mpw_pack(m, q.pdigits, q.used);
  n = mpw_normalized(m, n);
  const int32_t bits = WORD_BITS * (n - 1) + (WORD_BITS - __builtin_clzll(m[n - 1]));
  MontgomeryWords mont(m, n, q.used >= mp_redc_mul_cutoff, x + n);

  // The exponent q - 1 differs from q only in bit 0 (q is odd); its top bit is
  // taken care of by starting from the form of 2.
  mont.one(x, bits);
  mont.twice(x);
  for (int32_t i = bits - 2; i >= 0; --i) {
    mont.square(x);
    if (i > 0 && ((m[i / WORD_BITS] >> (i % WORD_BITS)) & 1)) mont.twice(x);
  }
  mont.leave(x);
  return x[0] == 1 && mpw_normalized(x + 1, n - 1) == 0;
}
