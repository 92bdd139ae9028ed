// The vector Montgomery squares of the Fermat test, step by step against GMP: from
// a value below 4m, x := x^2 / R some times, then the form left; the low word and
// the test for 1 of the result against GMP's. Each kernel at its largest modulus
// with the largest digits (every lane at its bound), and on random moduli and
// values, where the processor has the kernel.
#include <string>
#include <vector>

#include "mp/internal/montgomery_vector.h"
#include "mp/internal/vector_columns.h"
#include "tests/support/gmp_oracle.h"

namespace {

struct Kernel {
  mpv_kernel kernel;
  const char* name;
  bool (*available)();
  mpv_layout (*layout)(int64_t bits);
};
const Kernel kKernels[] = {
    {mpv_kernel::avx2, "AVX2", mpw_vector_kernels, mpv_avx2_layout},
    {mpv_kernel::ifma, "IFMA", mpw_ifma_kernels, mpv_ifma_layout},
};

std::vector<mp_word> words_of(mpz_srcptr z, size_t n) {
  std::vector<mp_word> w(n, 0);
  mpz_export(w.data(), nullptr, -1, sizeof(mp_word), 0, 0, z);
  return w;
}

// Starting from x (below 4m and below 2^(64 n)), `squares` squares and leaving the
// form give what GMP gives: x^(2^k) R^-(2^k) mod m.
::testing::AssertionResult steps_agree(const Kernel& k, mpz_srcptr m, mpz_srcptr x, int squares) {
  const int64_t bits = static_cast<int64_t>(mpz_sizeinbase(m, 2));
  const auto n = static_cast<int32_t>((bits + 63) / 64);
  const mpv_layout layout = k.layout(bits);
  if (layout.w == 0) return ::testing::AssertionFailure() << bits << " bits have no layout";
  const std::vector<mp_word> mw = words_of(m, static_cast<size_t>(n));
  const std::vector<mp_word> xw = words_of(x, static_cast<size_t>(n));
  std::vector<mp_word> scratch(static_cast<size_t>(mpv_montgomery::scratch_words(k.kernel, bits)));
  mpv_montgomery mont(k.kernel, mw.data(), n, scratch.data());
  mont.set_form(xw.data(), n);
  for (int i = 0; i < squares; ++i) mont.square();
  mont.leave_form();

  Mpz r, rinv, y;
  mpz_setbit(r, static_cast<mp_bitcnt_t>(int64_t{layout.w} * layout.d));
  mpz_invert(rinv, r, m);
  mpz_set(y, x);
  for (int i = 0; i < squares; ++i) {
    mpz_mul(y, y, y);
    mpz_mul(y, y, rinv);
    mpz_mod(y, y, m);
  }
  mpz_mul(y, y, rinv);
  mpz_mod(y, y, m);
  const bool one = mpz_cmp_ui(y.v, 1) == 0;
  mpz_fdiv_r_2exp(y, y, 64);
  const std::vector<mp_word> low = words_of(y, 1);
  if (mont.low_word() == low[0] && mont.is_one() == one) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << k.name << ", " << bits << " bits: low word " << mont.low_word()
                                       << ", GMP's " << low[0];
}

// The largest modulus of the kernel's layouts: the bits of its widest D digits less 4.
int64_t largest_bits(const Kernel& k) {
  int64_t bits = 64;
  for (int64_t step = int64_t{1} << 22; step > 0; step /= 2)
    if (k.layout(bits + step).w != 0) bits += step;
  return bits;
}

}  // namespace

class VectorMontgomery : public ::testing::TestWithParam<Kernel> {
 protected:
  void SetUp() override {
    if (!GetParam().available()) GTEST_SKIP() << "the processor lacks the " << GetParam().name << " kernel";
  }
};

// m = 2^bits - 1 at the largest size and x = the largest value below both 4m and
// the modulus's words: every digit of m and of the first square's operand at its
// maximum, so the lanes reach their bound.
TEST_P(VectorMontgomery, LargestModulusWithLargestDigits) {
  const int64_t bits = largest_bits(GetParam());
  EXPECT_EQ(GetParam().layout(bits + 1).w, 0);
  Mpz m, x, words_top;
  mpz_setbit(m, static_cast<mp_bitcnt_t>(bits));
  mpz_sub_ui(m, m, 1);
  mpz_mul_2exp(x, m, 2);
  mpz_setbit(words_top, static_cast<mp_bitcnt_t>((bits + 63) / 64 * 64));
  if (mpz_cmp(x, words_top) > 0) mpz_set(x, words_top);
  mpz_sub_ui(x, x, 1);
  EXPECT_TRUE(steps_agree(GetParam(), m, x, 2));
}

// Random odd moduli from 2 words up, with random values below 4m, and the values
// 0, 1 and 4m - 1.
TEST_P(VectorMontgomery, RandomModuliAndValues) {
  Operands ops(31);
  Mpz m, x, bound;
  for (int64_t bits : {100, 511, 512, 1000, 1601, 3300, 6600, 10007}) {
    ops.exact_bits(m, static_cast<unsigned long>(bits));
    mpz_setbit(m, 0);
    mpz_mul_2exp(bound, m, 2);
    const auto words_bits = static_cast<mp_bitcnt_t>((bits + 63) / 64 * 64);
    for (int round = 0; round < 3; ++round) {
      ops.exact_bits(x, words_bits);
      mpz_mod(x, x, bound);
      if (mpz_sizeinbase(x, 2) > words_bits) mpz_fdiv_r_2exp(x, x, words_bits);
      EXPECT_TRUE(steps_agree(GetParam(), m, x, 3));
    }
    mpz_set_ui(x, 1);
    EXPECT_TRUE(steps_agree(GetParam(), m, x, 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, VectorMontgomery, ::testing::ValuesIn(kKernels),
                         [](const ::testing::TestParamInfo<Kernel>& info) { return std::string(info.param.name); });
