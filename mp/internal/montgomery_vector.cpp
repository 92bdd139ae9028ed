// Montgomery arithmetic on short digits for the vector kernels: the digit layout,
// the form of 2, doubling, and leaving the form; the squares themselves are the
// kernels' (vector_columns_*.cpp).
#include "mp/internal/montgomery_vector.h"

#include <algorithm>

#include "mp/internal/vector_columns.h"

namespace {

mpv_layout layout_for(mpv_kernel kernel, int64_t bits) {
  return kernel == mpv_kernel::ifma ? mpv_ifma_layout(bits) : mpv_avx2_layout(bits);
}

// digits[0 .. d) := the w-bit digits of the n words `words` (zero above them).
void to_digits(mp_word* digits, int32_t d, int32_t w, const mp_word* words, int32_t n) {
  const mp_word mask = (mp_word{1} << w) - 1;
  for (int32_t i = 0; i < d; ++i) {
    const int64_t bit = int64_t{i} * w;
    const int64_t word = bit / WORD_BITS;
    const int shift = static_cast<int>(bit % WORD_BITS);
    mp_word v = word < n ? words[word] >> shift : 0;
    if (shift + w > WORD_BITS && word + 1 < n) v |= words[word + 1] << (WORD_BITS - shift);
    digits[i] = v & mask;
  }
}

}  // namespace

bool mpv_montgomery::fits(mpv_kernel kernel, int64_t bits) { return layout_for(kernel, bits).w != 0; }

int64_t mpv_montgomery::scratch_words(mpv_kernel kernel, int64_t bits) {
  return 6 * (layout_for(kernel, bits).d + 2 * int64_t{MPV_PAD});
}

mpv_montgomery::mpv_montgomery(mpv_kernel kernel, const mp_word* m, int32_t n, mp_word* scratch)
    : kernel_(kernel), mw_(m), n_(n) {
  const int64_t bits = mpw_bit_length(m, n);
  const mpv_layout layout = layout_for(kernel, bits);
  w_ = layout.w;
  d_ = layout.d;
  mask_ = (mp_word{1} << w_) - 1;
  k0_ = mpw_montgomery_inverse(m[0]) & mask_;
  mpw_zero(scratch, static_cast<int32_t>(scratch_words(kernel, bits)));
  mp_word* arrays[6];
  for (int i = 0; i < 6; ++i) arrays[i] = scratch + MPV_PAD + i * (d_ + 2 * int64_t{MPV_PAD});
  m_ = arrays[0];
  q_ = arrays[1];
  x_ = arrays[2];
  x2_ = arrays[3];
  y_ = arrays[4];
  y2_ = arrays[5];
  to_digits(m_, d_, w_, m, n);
}

void mpv_montgomery::set_two() {
  // 2R mod m in words, from 2^(bits - 1) (below m) by doublings.
  mp_word* const r = y_;
  const int64_t bits = mpw_bit_length(mw_, n_);
  mpw_zero(r, n_);
  r[(bits - 1) / WORD_BITS] = mp_word{1} << ((bits - 1) % WORD_BITS);
  for (int64_t k = bits - 1; k <= int64_t{w_} * d_; ++k) {
    const mp_word carry = mpw_lshift(r, r, n_, 1);
    if (carry != 0 || mpw_cmp(r, mw_, n_) >= 0) mpw_sub_n(r, r, mw_, n_);
  }
  set_form(r, n_);
}

void mpv_montgomery::set_form(const mp_word* x, int32_t xn) {
  to_digits(x_, d_, w_, x, xn);
  if (kernel_ == mpv_kernel::avx2)
    for (int32_t i = 0; i < d_; ++i) x2_[i] = 2 * x_[i];
}

void mpv_montgomery::twice() {
  for (int32_t i = d_ - 1; i > 0; --i) x_[i] = ((x_[i] << 1) & mask_) | (x_[i - 1] >> (w_ - 1));
  x_[0] = (x_[0] << 1) & mask_;
  if (kernel_ == mpv_kernel::avx2)
    for (int32_t i = 0; i < d_; ++i) x2_[i] = 2 * x_[i];
}

void mpv_montgomery::columns(bool square) {
  if (kernel_ == mpv_kernel::ifma)
    mpv_ifma_columns(square, y_, q_, x_, m_, d_, k0_);
  else
    mpv_avx2_columns(square, y_, y2_, q_, x_, x2_, m_, d_, w_, k0_);
  std::swap(x_, y_);
  std::swap(x2_, y2_);
}

void mpv_montgomery::square() { columns(true); }

void mpv_montgomery::leave_form() {
  // The columns give x / R at most m, and equal to m only for a multiple of m,
  // which no power of 2 is modulo an odd m > 1.
  columns(false);
}

bool mpv_montgomery::is_one() const { return x_[0] == 1 && mpw_normalized(x_ + 1, d_ - 1) == 0; }

mp_word mpv_montgomery::low_word() const {
  mp_word low = 0;
  for (int32_t i = 0; i * w_ < WORD_BITS; ++i) low |= x_[i] << (i * w_);
  return low;
}
