// Arithmetic modulo an odd number of 64-bit words in Montgomery form: the form of
// 2, doubling, squaring with reduction word by word or by products, and leaving
// the form.
#include "mp/internal/montgomery_words.h"

int64_t mpw_montgomery::scratch_words(int32_t n) { return 8 * int64_t{n} + mpw_mul_scratch(n, n); }

mpw_montgomery::mpw_montgomery(const mp_word* m, int32_t n, method how, mp_word* scratch)
    : m_(m), n_(n), minv_(mpw_montgomery_inverse(m[0])), by_products_(how == method::by_products) {
  x_ = scratch;                 // the value, n words
  t_ = x_ + n;                  // the square, 2n words
  u_ = t_ + 2 * int64_t{n};     // u, 2n words (a full product, of which the low half is u)
  v_ = u_ + 2 * int64_t{n};     // u m, 2n words
  mneg_ = v_ + 2 * int64_t{n};  // -m^-1 mod R, n words
  next_ = mneg_ + n;
  if (by_products_) negative_inverse();
  if (how == method::fixed) fixed_ = MPW_SQR_REDC_FIXED[n - 1];
}

void mpw_montgomery::set_two() {
  // R mod m from 2^(bits - 1), which is below m, by doublings; then once more.
  const int64_t bits = mpw_bit_length(m_, n_);
  mpw_zero(x_, n_);
  x_[(bits - 1) / WORD_BITS] = mp_word{1} << ((bits - 1) % WORD_BITS);
  for (int64_t k = bits - 1; k <= int64_t{WORD_BITS} * n_; ++k) twice();
}

void mpw_montgomery::twice() {
  const mp_word carry = mpw_lshift(x_, x_, n_, 1);
  if (carry != 0 || mpw_cmp(x_, m_, n_) >= 0) mpw_sub_n(x_, x_, m_, n_);
}

void mpw_montgomery::square() {
  if (fixed_ != nullptr) return fixed_(x_, m_, minv_);
  mpw_sqr(t_, x_, n_, next_);
  reduce();
}

void mpw_montgomery::leave_form() {
  mpw_copy(t_, x_, n_);
  mpw_zero(t_ + n_, n_);
  reduce();
}

bool mpw_montgomery::is_one() const { return x_[0] == 1 && mpw_normalized(x_ + 1, n_ - 1) == 0; }

// x := t / R mod m for t = t_[0 .. 2n) below m R; t_ is destroyed.
void mpw_montgomery::reduce() {
  mp_word* const r = x_;
  if (!by_products_) {
    mpw_redc_1(r, t_, m_, n_, minv_);
    return;
  }
  mpw_mul(u_, t_, n_, mneg_, n_, next_);
  mpw_mul(v_, u_, n_, m_, n_, next_);
  // The low halves of t and u m add up to 0 or to R: a carry exactly when t's
  // low half is not zero.
  const bool low_carry = mpw_normalized(t_, n_) != 0;
  mp_word carry = mpw_add_n(r, t_ + n_, v_ + n_, n_);
  if (low_carry) carry += mpw_add_1(r, r, n_, 1);
  if (carry != 0 || mpw_cmp(r, m_, n_) >= 0) mpw_sub_n(r, r, m_, n_);
}

// mneg_ := -m^-1 mod R, the quotient digits of clearing 1 + m * q word by word.
void mpw_montgomery::negative_inverse() {
  mp_word* const acc = t_;  // 1 + m * (the digits found so far), mod R
  mpw_zero(acc, n_);
  acc[0] = 1;
  for (int32_t i = 0; i < n_; ++i) {
    const mp_word q = acc[i] * minv_;
    mneg_[i] = q;
    mpw_addmul_1(acc + i, m_, n_ - i, q);
  }
}
