// The base-2 Fermat exponentiation on 64-bit words or in vectors, with its stop
// hook.
#include "mp/mp_fermat.h"

#include <algorithm>
#include <optional>

#include "mp/internal/montgomery_fixed.h"
#include "mp/internal/montgomery_vector.h"
#include "mp/internal/montgomery_words.h"
#include "mp/internal/words.h"
#include "mp/mp_base.h"

namespace {

// The vector kernel that squares a modulus of `digits` digits and `bits` bits, if
// any: the IFMA one from mp_fermat_ifma_cutoff up to below mp_fermat_ifma_limit
// digits, else the AVX2 one from mp_fermat_vector_cutoff up to below
// mp_fermat_vector_limit, each where the processor has it and its layout fits.
// Else the squares are on words, by the cutoffs of words_method.
std::optional<mpv_kernel> vector_kernel(int32_t digits, int64_t bits) {
  if (digits >= mp_fermat_ifma_cutoff && digits < mp_fermat_ifma_limit && mpw_ifma_kernels() &&
      mpv_montgomery::fits(mpv_kernel::ifma, bits))
    return mpv_kernel::ifma;
  if (digits >= mp_fermat_vector_cutoff && digits < mp_fermat_vector_limit && mpw_vector_kernels() &&
      mpv_montgomery::fits(mpv_kernel::avx2, bits))
    return mpv_kernel::avx2;
  return std::nullopt;
}

mpw_montgomery::method words_method(int32_t digits, int32_t n) {
  if (digits >= mp_redc_mul_cutoff) return mpw_montgomery::method::by_products;
  if (digits < mp_fermat_fixed_cutoff && n <= MPW_SQR_REDC_FIXED_MAX_WORDS) return mpw_montgomery::method::fixed;
  return mpw_montgomery::method::word_by_word;
}

// 2^(m-1) mod m by the arithmetic `mont` of the odd modulus m of `bits` bits: the
// exponent m - 1 differs from m only in bit 0, and its top bit is taken care of by
// starting from the form of 2. *residue (unless null) := the result's low word.
template <class Montgomery>
mp_fermat_outcome exponentiate(Montgomery& mont, const mp_word* m, int64_t bits, int32_t per_poll,
                               const mp_fermat_poll& poll, uint64_t* residue) {
  mont.set_two();
  int32_t until_poll = per_poll;
  for (int64_t i = bits - 2; i >= 0; --i) {
    mont.square();
    if (i > 0 && ((m[i / WORD_BITS] >> (i % WORD_BITS)) & 1)) mont.twice();
    if (--until_poll == 0) {
      until_poll = per_poll;
      if (i > 0 && poll && !poll()) return mp_fermat_outcome::stopped;
    }
  }
  mont.leave_form();
  if (residue != nullptr) *residue = mont.low_word();
  return mont.is_one() ? mp_fermat_outcome::passes : mp_fermat_outcome::fails;
}

}  // namespace

int32_t mp_fermat_squarings_per_poll(int32_t digits) {
  const int64_t n = mpw_words_for_digits(digits);
  return static_cast<int32_t>(std::max<int64_t>(1, MP_FERMAT_POLL_WORK / (n * n)));
}

mp_fermat_outcome mp_fermat2_kernel(const mp_int& q, const mp_fermat_poll& poll, uint64_t* residue) {
  const int64_t bits = mp_bitsize(q);
  const auto n = static_cast<int32_t>((bits + WORD_BITS - 1) / WORD_BITS);
  const int32_t per_poll = mp_fermat_squarings_per_poll(q.used);
  const std::optional<mpv_kernel> vectors = vector_kernel(q.used, bits);
  mpw_buffer buffer(mpw_words_for_digits(q.used) + (vectors ? mpv_montgomery::scratch_words(*vectors, bits)
                                                             : mpw_montgomery::scratch_words(n)));
  mp_word* const m = buffer.get();
  mpw_pack(m, q.pdigits, q.used);
  mp_word* const scratch = m + mpw_words_for_digits(q.used);
  if (vectors) {
    mpv_montgomery mont(*vectors, m, n, scratch);
    return exponentiate(mont, m, bits, per_poll, poll, residue);
  }
  mpw_montgomery mont(m, n, words_method(q.used, n), scratch);
  return exponentiate(mont, m, bits, per_poll, poll, residue);
}
