// Residues of one number modulo many word-size moduli (see prime_residues.h).
//
// Vector kernel, exactness (moduli 1 <= m < 2^50, pieces c < 2^48, |r| < m): with
// x = r 2^48 + c, the estimate y = fl(fl(x) fl(1/m)) of x / m is off by at most
// |x / m| 3 * 2^-53 <= (2^48 + 2^48) 3 * 2^-53 < 0.19, so q = round(y) leaves
// |x - q m| < 0.69 m. r 2^48 is exact (a power of two), and r 2^48 - q m =
// (x - q m) - c is an integer below 2^51, so the FMA that forms it is exact, and
// so is adding c back. |q| < 2^50 is an exact integer too.
#include "numth/prime_residues.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define NORVANE_VECTOR_RESIDUES 1
#endif

#include "mp/mp_base.h"

namespace {

using u128 = unsigned __int128;

// Moduli reduced together by the portable kernel: independent division chains
// that keep the multiplier busy.
constexpr size_t PORTABLE_LANES = 8;

// The divisor m normalised to d = m << s (top bit set) with its reciprocal.
struct WordDivisor {
  WordDivisor() = default;
  explicit WordDivisor(uint64_t m)
      : s(std::countl_zero(m)), d(m << s), v(static_cast<uint64_t>(((u128{~d} << 64) | ~uint64_t{0}) / d)) {}
  int s = 0;
  uint64_t d = 0;
  uint64_t v = 0;

  // R := (R 2^64 + w 2^s) mod d for R a multiple of 2^s below d, given the word
  // w 2^s as its top (w >> (64 - s)) and low (w << s) halves: with R = r 2^s, this
  // is ((r 2^64 + w) mod m) 2^s.
  uint64_t step(uint64_t R, uint64_t top, uint64_t lo) const {
    const uint64_t hi = R | top;
    const u128 q = u128{v} * hi + ((u128{hi} << 64) | lo);
    const uint64_t q0 = static_cast<uint64_t>(q);
    const uint64_t q1 = static_cast<uint64_t>(q >> 64) + 1;
    uint64_t rem = lo - q1 * d;
    rem += d & (0 - static_cast<uint64_t>(rem > q0));  // a mask: taken at random
    if (rem >= d) [[unlikely]]
      rem -= d;
    return rem;
  }
};

// The halves of w 2^s.
uint64_t shifted_top(uint64_t w, int s) { return (w >> 1) >> (63 - s); }

// r[i] := |a| mod m[i] for i < Lanes, on 64-bit words. Moduli of one group nearly
// always share their shift, which is then applied to each word once for all.
template <size_t Lanes>
void portable_lanes(const std::vector<uint64_t>& words, const uint64_t* m, uint64_t* r) {
  std::array<WordDivisor, Lanes> div;
  for (size_t k = 0; k < Lanes; ++k) div[k] = WordDivisor(m[k]);
  std::array<uint64_t, Lanes> acc{};
  const int s = div[0].s;
  if (std::all_of(div.begin(), div.end(), [s](const WordDivisor& x) { return x.s == s; })) {
    for (uint64_t w : words) {
      const uint64_t top = shifted_top(w, s), lo = w << s;
      for (size_t k = 0; k < Lanes; ++k) acc[k] = div[k].step(acc[k], top, lo);
    }
  } else {
    for (uint64_t w : words)
      for (size_t k = 0; k < Lanes; ++k) acc[k] = div[k].step(acc[k], shifted_top(w, div[k].s), w << div[k].s);
  }
  for (size_t k = 0; k < Lanes; ++k) r[k] = acc[k] >> div[k].s;
}

void portable_residues(const PreparedNumber& a, const uint64_t* m, size_t count, uint64_t* r) {
  size_t i = 0;
  for (; i + PORTABLE_LANES <= count; i += PORTABLE_LANES) portable_lanes<PORTABLE_LANES>(a.words(), m + i, r + i);
  for (; i < count; ++i) portable_lanes<1>(a.words(), m + i, r + i);
}

#ifdef NORVANE_VECTOR_RESIDUES

// Vectors of four moduli reduced together: enough independent chains to cover the
// latency of one step (about 19 cycles) at its three multiplications on two FMA
// units. Measured on Zen 3: 12 vectors 10 % faster than 8, 16 no faster than 12;
// forming y as (r 2^48 + c) / m rather than r 2^48 / m + c / m saves a
// multiplication a step and 10 % too.
constexpr size_t VECTOR_GROUP = 12;
constexpr size_t GROUP_MODULI = 4 * VECTOR_GROUP;

// r[0 .. GROUP_MODULI) := |a| mod m[..], every m below VECTOR_MODULUS_LIMIT.
__attribute__((target("avx2,fma"))) void vector_group(const std::vector<double>& chunks, const uint64_t* m,
                                                      uint64_t* r) {
  const __m256i magic_bits = _mm256_set1_epi64x(0x4330000000000000);  // 2^52
  const __m256d magic = _mm256_castsi256_pd(magic_bits);
  const __m256d scale = _mm256_set1_pd(static_cast<double>(uint64_t{1} << RESIDUE_CHUNK_BITS));
  __m256d mod[VECTOR_GROUP], neg_mod[VECTOR_GROUP], inv[VECTOR_GROUP], res[VECTOR_GROUP];
  for (size_t g = 0; g < VECTOR_GROUP; ++g) {
    const __m256i mi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + 4 * g));
    // m < 2^52: its bits below those of 2^52 give 2^52 + m exactly.
    mod[g] = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(mi, magic_bits)), magic);
    neg_mod[g] = _mm256_sub_pd(_mm256_setzero_pd(), mod[g]);
    inv[g] = _mm256_div_pd(_mm256_set1_pd(1.0), mod[g]);
    res[g] = _mm256_setzero_pd();
  }
  for (double piece : chunks) {
    const __m256d c = _mm256_set1_pd(piece);
    for (size_t g = 0; g < VECTOR_GROUP; ++g) {
      const __m256d rk = _mm256_mul_pd(res[g], scale);
      const __m256d y = _mm256_mul_pd(_mm256_add_pd(rk, c), inv[g]);
      const __m256d q = _mm256_round_pd(y, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
      const __m256d t = _mm256_fmadd_pd(q, neg_mod[g], rk);
      res[g] = _mm256_add_pd(t, c);
    }
  }
  for (size_t g = 0; g < VECTOR_GROUP; ++g) {
    const __m256d below = _mm256_cmp_pd(res[g], _mm256_setzero_pd(), _CMP_LT_OQ);
    const __m256d x = _mm256_add_pd(res[g], _mm256_and_pd(below, mod[g]));
    const __m256i bits = _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(x, magic)), magic_bits);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r + 4 * g), bits);
  }
}

void vector_residues(const PreparedNumber& a, const uint64_t* m, size_t count, uint64_t* r) {
  for (size_t i = 0; i < count; i += GROUP_MODULI) {
    const size_t n = std::min(GROUP_MODULI, count - i);
    std::array<uint64_t, GROUP_MODULI> mods;
    std::fill(mods.begin(), mods.end(), 1);  // padding lanes: residue 0
    std::copy(m + i, m + i + n, mods.begin());
    if (*std::max_element(mods.begin(), mods.end()) >= VECTOR_MODULUS_LIMIT) {
      portable_residues(a, m + i, n, r + i);
      continue;
    }
    std::array<uint64_t, GROUP_MODULI> res;
    vector_group(a.chunks(), mods.data(), res.data());
    std::copy(res.begin(), res.begin() + static_cast<std::ptrdiff_t>(n), r + i);
  }
}

// Runs among the static initialisers, perhaps before the runtime's own CPU probe.
bool detect_vector_kernel() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
const bool vector_kernel = detect_vector_kernel();

#endif

}  // namespace

PreparedNumber::PreparedNumber(const mp_int& a) : negative_(a.sign != 0 && a.used > 0) {
  std::vector<uint64_t> words((static_cast<size_t>(a.used) * DIGIT_BIT + 63) / 64);
  for (int32_t i = 0; i < a.used; ++i) {
    const uint64_t bit = static_cast<uint64_t>(i) * DIGIT_BIT;
    const uint64_t d = a.pdigits[i];
    words[bit / 64] |= d << (bit % 64);
    if (bit % 64 > 64 - DIGIT_BIT) words[bit / 64 + 1] |= d >> (64 - bit % 64);
  }
  set_words(std::move(words));
}

PreparedNumber::PreparedNumber(uint64_t v) { set_words({v}); }

void PreparedNumber::set_words(std::vector<uint64_t> little_endian) {
  while (!little_endian.empty() && little_endian.back() == 0) little_endian.pop_back();
  const uint64_t bits = little_endian.size() * 64;
  const uint64_t mask = (uint64_t{1} << RESIDUE_CHUNK_BITS) - 1;
  std::vector<double> chunks;
  for (uint64_t lo = 0; lo < bits; lo += RESIDUE_CHUNK_BITS) {
    uint64_t piece = little_endian[lo / 64] >> (lo % 64);
    if (lo % 64 > 64 - RESIDUE_CHUNK_BITS && lo / 64 + 1 < little_endian.size())
      piece |= little_endian[lo / 64 + 1] << (64 - lo % 64);
    chunks.push_back(static_cast<double>(piece & mask));
  }
  while (!chunks.empty() && chunks.back() == 0) chunks.pop_back();
  words_.assign(little_endian.rbegin(), little_endian.rend());
  chunks_.assign(chunks.rbegin(), chunks.rend());
}

bool vector_residue_kernel_available() {
#ifdef NORVANE_VECTOR_RESIDUES
  return vector_kernel;
#else
  return false;
#endif
}

void prime_residues(const PreparedNumber& a, const uint64_t* m, size_t count, uint64_t* r, ResidueKernel kernel) {
  if (mp_error) return;
  if (std::find(m, m + count, uint64_t{0}) != m + count) throw MPXRange("prime_residues: m=0");
#ifdef NORVANE_VECTOR_RESIDUES
  if (kernel == ResidueKernel::fastest && vector_kernel)
    vector_residues(a, m, count, r);
  else
    portable_residues(a, m, count, r);
#else
  static_cast<void>(kernel);
  portable_residues(a, m, count, r);
#endif
  if (a.negative())
    for (size_t i = 0; i < count; ++i)
      if (r[i] != 0) r[i] = m[i] - r[i];
}
