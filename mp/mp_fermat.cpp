// The base-2 Fermat exponentiation on 64-bit words, with its stop hook.
#include "mp/mp_fermat.h"

#include <algorithm>

#include "mp/internal/montgomery_words.h"
#include "mp/internal/words.h"
#include "mp/internal/words_fixed.h"

namespace {

// The method of the squares, by the cutoffs, for a modulus of `digits` digits that
// fill n words.
mpw_montgomery::method method_for(int32_t digits, int32_t n) {
  if (digits >= mp_redc_mul_cutoff) return mpw_montgomery::method::by_products;
  if (digits < mp_fermat_fixed_cutoff && n <= MPW_SQR_REDC_FIXED_MAX_WORDS) return mpw_montgomery::method::fixed;
  return mpw_montgomery::method::word_by_word;
}

}  // namespace

int32_t mp_fermat_squarings_per_poll(int32_t digits) {
  const int64_t n = mpw_words_for_digits(digits);
  return static_cast<int32_t>(std::max<int64_t>(1, MP_FERMAT_POLL_WORK / (n * n)));
}

mp_fermat_outcome mp_fermat2_kernel(const mp_int& q, const mp_fermat_poll& poll) {
  int32_t n = mpw_words_for_digits(q.used);
  mpw_buffer buffer(2 * int64_t{n} + mpw_montgomery::scratch_words(n));
  mp_word* const m = buffer.get();
  mp_word* const x = m + n;
  mpw_pack(m, q.pdigits, q.used);
  n = mpw_normalized(m, n);
  const int32_t bits = static_cast<int32_t>(mpw_bit_length(m, n));
  mpw_montgomery mont(m, n, method_for(q.used, n), x + n);
  const int32_t per_poll = mp_fermat_squarings_per_poll(q.used);

  // The exponent q - 1 differs from q only in bit 0 (q is odd); its top bit is
  // taken care of by starting from the form of 2.
  mont.one(x, bits);
  mont.twice(x);
  int32_t until_poll = per_poll;
  for (int32_t i = bits - 2; i >= 0; --i) {
    mont.square(x);
    if (i > 0 && ((m[i / WORD_BITS] >> (i % WORD_BITS)) & 1)) mont.twice(x);
    if (--until_poll == 0) {
      until_poll = per_poll;
      if (i > 0 && poll && !poll()) return mp_fermat_outcome::stopped;
    }
  }
  mont.leave(x);
  const bool one = x[0] == 1 && mpw_normalized(x + 1, n - 1) == 0;
  return one ? mp_fermat_outcome::passes : mp_fermat_outcome::fails;
}
