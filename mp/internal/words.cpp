// The 64-bit word layer: repacking of digits, carry loops, the school-book product
// and square, and the word-by-word Montgomery reduction.
//
// r += a * b, the inner loop of every product, has two forms: a portable one on
// 128-bit products, and on x86-64 processors with BMI2 and ADX a loop that keeps
// two carry chains in flight (adcx / adox), chosen once at start-up.
#include "mp/internal/words.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "mp/internal/kernel_seam.h"
#include "mp/internal/words_fixed.h"
#include "mp/mp_base.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace {

using u128 = unsigned __int128;

inline mp_word addmul_1_portable(mp_word* r, const mp_word* a, int32_t n, mp_word b) {
  mp_word carry = 0;
  for (int32_t i = 0; i < n; ++i) {
    const u128 t = static_cast<u128>(a[i]) * b + r[i] + carry;
    r[i] = static_cast<mp_word>(t);
    carry = static_cast<mp_word>(t >> 64);
  }
  return carry;
}

#if defined(__x86_64__) && defined(__GNUC__)

// Four words per pass: mulx leaves the flags alone, adcx carries the chain of
// low product halves plus the high halves of the word before, adox the chain of
// the words of r. The index runs from -n4 up to zero, so that lea and jrcxz keep
// the loop going without touching either flag; both chains close after the loop.
__attribute__((target("bmi2,adx"))) mp_word addmul_1_adx(mp_word* r, const mp_word* a, int32_t n, mp_word b) {
  mp_word carry = 0;
  const int64_t n4 = n & ~int64_t{3};
  if (n4 != 0) {
    const mp_word* const a_end = a + n4;
    mp_word* const r_end = r + n4;
    int64_t i = -n4;
    mp_word lo0, hi0, lo1, hi1, mid;
    asm volatile(
        "xor %k[lo0], %k[lo0]\n\t"  // clears CF and OF
        "1:\n\t"
        "mulx (%[a],%[i],8), %[lo0], %[hi0]\n\t"
        "mulx 8(%[a],%[i],8), %[lo1], %[hi1]\n\t"
        "adcx %[c], %[lo0]\n\t"
        "adox (%[r],%[i],8), %[lo0]\n\t"
        "mov %[lo0], (%[r],%[i],8)\n\t"
        "adcx %[hi0], %[lo1]\n\t"
        "adox 8(%[r],%[i],8), %[lo1]\n\t"
        "mov %[lo1], 8(%[r],%[i],8)\n\t"
        "mulx 16(%[a],%[i],8), %[lo0], %[mid]\n\t"
        "mulx 24(%[a],%[i],8), %[lo1], %[c]\n\t"
        "adcx %[hi1], %[lo0]\n\t"
        "adox 16(%[r],%[i],8), %[lo0]\n\t"
        "mov %[lo0], 16(%[r],%[i],8)\n\t"
        "adcx %[mid], %[lo1]\n\t"
        "adox 24(%[r],%[i],8), %[lo1]\n\t"
        "mov %[lo1], 24(%[r],%[i],8)\n\t"
        "lea 4(%[i]), %[i]\n\t"
        "jrcxz 2f\n\t"
        "jmp 1b\n"
        "2:\n\t"
        "mov $0, %k[mid]\n\t"
        "adcx %[mid], %[c]\n\t"
        "adox %[mid], %[c]\n\t"
        : [lo0] "=&r"(lo0), [hi0] "=&r"(hi0), [lo1] "=&r"(lo1), [hi1] "=&r"(hi1), [mid] "=&r"(mid),
          [c] "+&r"(carry), [i] "+&c"(i)
        : [a] "r"(a_end), [r] "r"(r_end), "d"(b)
        : "cc", "memory");
  }
  for (int32_t i = static_cast<int32_t>(n4); i < n; ++i) {
    const u128 t = static_cast<u128>(a[i]) * b + r[i] + carry;
    r[i] = static_cast<mp_word>(t);
    carry = static_cast<mp_word>(t >> 64);
  }
  return carry;
}

// BMI2 (mulx) and ADX (adcx, adox): bits 8 and 19 of EBX in CPUID leaf 7.
bool has_adx() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ebx >> 8 & 1) != 0 && (ebx >> 19 & 1) != 0;
}

// The pass of an adc or sbb chain over four words; the count runs up to zero
// through lea and jrcxz, which keep CF. CF holds the carry in and out.
#define NORVANE_CARRY_CHAIN_PASS(op)          \
  "1:\n\t"                                   \
  "mov (%[a],%[i],8), %[t0]\n\t"             \
  "mov 8(%[a],%[i],8), %[t1]\n\t"            \
  "mov 16(%[a],%[i],8), %[t2]\n\t"           \
  "mov 24(%[a],%[i],8), %[t3]\n\t"           \
  op " (%[b],%[i],8), %[t0]\n\t"             \
  op " 8(%[b],%[i],8), %[t1]\n\t"            \
  op " 16(%[b],%[i],8), %[t2]\n\t"           \
  op " 24(%[b],%[i],8), %[t3]\n\t"           \
  "mov %[t0], (%[r],%[i],8)\n\t"             \
  "mov %[t1], 8(%[r],%[i],8)\n\t"            \
  "mov %[t2], 16(%[r],%[i],8)\n\t"           \
  "mov %[t3], 24(%[r],%[i],8)\n\t"           \
  "lea 4(%[i]), %[i]\n\t"                    \
  "jrcxz 2f\n\t"                             \
  "jmp 1b\n"                                 \
  "2:\n\t"

// The words 0 .. n4 (a multiple of four) of r := a + b, returns the carry.
mp_word add_n_x86(mp_word* r, const mp_word* a, const mp_word* b, int64_t n4) {
  int64_t i = -n4;
  mp_word t0, t1, t2, t3;
  uint8_t carry = 0;
  asm volatile("clc\n\t" NORVANE_CARRY_CHAIN_PASS("adc") "setc %[c]"
               : [t0] "=&r"(t0), [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3), [i] "+&c"(i), [c] "=q"(carry)
               : [a] "r"(a + n4), [b] "r"(b + n4), [r] "r"(r + n4)
               : "cc", "memory");
  return carry;
}

// The words 0 .. n4 (a multiple of four) of r := a - b, returns the borrow.
mp_word sub_n_x86(mp_word* r, const mp_word* a, const mp_word* b, int64_t n4) {
  int64_t i = -n4;
  mp_word t0, t1, t2, t3;
  uint8_t borrow = 0;
  asm volatile("clc\n\t" NORVANE_CARRY_CHAIN_PASS("sbb") "setc %[c]"
               : [t0] "=&r"(t0), [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3), [i] "+&c"(i), [c] "=q"(borrow)
               : [a] "r"(a + n4), [b] "r"(b + n4), [r] "r"(r + n4)
               : "cc", "memory");
  return borrow;
}

#undef NORVANE_CARRY_CHAIN_PASS

#endif

// The loops built on r += a * b, written once over the multiply-add they use and
// compiled for each, so that the rows call their kernel directly.
struct portable_kernel {
  static mp_word addmul_1(mp_word* r, const mp_word* a, int32_t n, mp_word b) {
    return addmul_1_portable(r, a, n, b);
  }
};

template <class K>
void mul_basecase_rows(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn) {
  r[an] = mpw_mul_1(r, a, an, b[0]);
  for (int32_t j = 1; j < bn; ++j) r[an + j] = K::addmul_1(r + j, a, an, b[j]);
}

// The cross products a[i] * a[j] (i < j) of a square into r[1 .. 2n - 1), r[0] and
// r[2n - 1] zero.
template <class K>
void sqr_cross_rows(mp_word* r, const mp_word* a, int32_t n) {
  r[0] = 0;
  r[2 * n - 1] = 0;
  if (n < 2) return;
  r[n] = mpw_mul_1(r + 1, a + 1, n - 1, a[0]);
  for (int32_t i = 1; i + 1 < n; ++i) r[n + i] = K::addmul_1(r + 2 * i + 1, a + i + 1, n - i - 1, a[i]);
}

// Row i clears word i of x by adding q * m * 2^(64 i). Its carry into word i + n
// is kept in the cleared word i and added with the others at the end; the rows
// after it read only words below that position's effect on q.
template <class K>
void redc_rows(mp_word* x, const mp_word* m, int32_t n, mp_word minv) {
  for (int32_t i = 0; i < n; ++i) x[i] = K::addmul_1(x + i, m, n, x[i] * minv);
}

#if defined(__x86_64__) && defined(__GNUC__)
struct adx_kernel {
  static mp_word addmul_1(mp_word* r, const mp_word* a, int32_t n, mp_word b) { return addmul_1_adx(r, a, n, b); }
};
__attribute__((target("bmi2,adx"))) void mul_basecase_adx(mp_word* r, const mp_word* a, int32_t an,
                                                           const mp_word* b, int32_t bn) {
  mul_basecase_rows<adx_kernel>(r, a, an, b, bn);
}
__attribute__((target("bmi2,adx"))) void sqr_cross_adx(mp_word* r, const mp_word* a, int32_t n) {
  sqr_cross_rows<adx_kernel>(r, a, n);
}
__attribute__((target("bmi2,adx"))) void redc_rows_adx(mp_word* x, const mp_word* m, int32_t n, mp_word minv) {
  redc_rows<adx_kernel>(x, m, n, minv);
}
// AVX2 with the operating system's support for its registers. The explicit
// initialisation lets this run from a static initialiser.
bool has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
// AVX-512 with the 52-bit multiply-adds (IFMA), likewise.
bool has_ifma() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512ifma");
}
#else
bool has_adx() { return false; }
bool has_avx2() { return false; }
bool has_ifma() { return false; }
#endif

// What the processor offers, found once, and the seam's flag that can force the
// portable kernels (kernel_seam.h).
struct Kernels {
  bool adx = has_adx();
  bool avx2 = has_avx2();
  bool ifma = has_ifma();
  const bool* portable = &mpw_portable_kernels_flag();
};
const Kernels& kernels() {
  static const Kernels found;
  return found;
}

[[maybe_unused]] bool use_adx() { return kernels().adx && !*kernels().portable; }

}  // namespace

bool mpw_vector_kernels() { return kernels().avx2 && !*kernels().portable; }

bool mpw_ifma_kernels() { return kernels().ifma && !*kernels().portable; }

mp_word mpw_addmul_1(mp_word* r, const mp_word* a, int32_t n, mp_word b) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (use_adx()) return addmul_1_adx(r, a, n, b);
#endif
  return addmul_1_portable(r, a, n, b);
}

namespace {

void mul_basecase_any(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (use_adx()) return mul_basecase_adx(r, a, an, b, bn);
#endif
  mul_basecase_rows<portable_kernel>(r, a, an, b, bn);
}

void sqr_cross_any(mp_word* r, const mp_word* a, int32_t n) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (use_adx()) return sqr_cross_adx(r, a, n);
#endif
  sqr_cross_rows<portable_kernel>(r, a, n);
}

void redc_rows_any(mp_word* x, const mp_word* m, int32_t n, mp_word minv) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (use_adx()) return redc_rows_adx(x, m, n, minv);
#endif
  redc_rows<portable_kernel>(x, m, n, minv);
}

}  // namespace

void mpw_pack(mp_word* w, const mp_digit* d, int32_t n) {
  mp_word acc = 0;
  int fill = 0;  // bits of acc in use, 0..63
  for (int32_t i = 0; i < n; ++i) {
    const mp_word digit = d[i];
    acc |= digit << fill;
    if (fill + DIGIT_BIT >= WORD_BITS) {
      *w++ = acc;
      acc = fill == 0 ? 0 : digit >> (WORD_BITS - fill);
      fill += DIGIT_BIT - WORD_BITS;
    } else {
      fill += DIGIT_BIT;
    }
  }
  if (fill > 0) *w = acc;
}

void mpw_unpack(mp_digit* d, int32_t nd, const mp_word* w, int32_t nw) {
  mp_word acc = 0;
  int avail = 0;  // bits of acc not yet written, below 64
  int32_t j = 0;
  for (int32_t i = 0; i < nd; ++i) {
    if (avail >= DIGIT_BIT) {
      d[i] = static_cast<mp_digit>(acc) & MP_MASK;
      acc >>= DIGIT_BIT;
      avail -= DIGIT_BIT;
    } else {
      const mp_word next = j < nw ? w[j++] : 0;
      d[i] = static_cast<mp_digit>(acc | (next << avail)) & MP_MASK;
      acc = next >> (DIGIT_BIT - avail);
      avail += WORD_BITS - DIGIT_BIT;
    }
  }
}

int64_t mpw_bit_length(const mp_word* w, int32_t n) {
  n = mpw_normalized(w, n);
  if (n == 0) return 0;
  return int64_t{WORD_BITS} * (n - 1) + (WORD_BITS - __builtin_clzll(w[n - 1]));
}

int32_t mpw_digits_of(const mp_word* w, int32_t n) {
  return static_cast<int32_t>((mpw_bit_length(w, n) + DIGIT_BIT - 1) / DIGIT_BIT);
}

void mpw_store(mp_int& z, const mp_word* w, int32_t n, int32_t digits, uint16_t sign) {
  mpw_unpack(z.pdigits, digits, w, n);
  if (z.used > digits) std::fill(z.pdigits + digits, z.pdigits + z.used, mp_digit{0});
  z.used = digits;
  z.sign = sign;
  mp_clamp(z);
}

void mpw_zero(mp_word* r, int32_t n) {
  if (n > 0) std::memset(r, 0, static_cast<size_t>(n) * sizeof(mp_word));
}

void mpw_copy(mp_word* r, const mp_word* a, int32_t n) {
  for (int32_t i = 0; i < n; ++i) r[i] = a[i];
}

int mpw_cmp(const mp_word* a, const mp_word* b, int32_t n) {
  for (int32_t i = n - 1; i >= 0; --i) {
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  }
  return 0;
}

mp_word mpw_add_n(mp_word* r, const mp_word* a, const mp_word* b, int32_t n) {
  mp_word carry = 0;
  int32_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  i = n & ~3;
  if (i != 0) carry = add_n_x86(r, a, b, i);
#endif
  for (; i < n; ++i) {
    const mp_word s = a[i] + carry;
    carry = s < carry;
    r[i] = s + b[i];
    carry += r[i] < s;
  }
  return carry;
}

mp_word mpw_sub_n(mp_word* r, const mp_word* a, const mp_word* b, int32_t n) {
  mp_word borrow = 0;
  int32_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  i = n & ~3;
  if (i != 0) borrow = sub_n_x86(r, a, b, i);
#endif
  for (; i < n; ++i) {
    const mp_word bi = b[i] + borrow;
    borrow = bi < borrow;
    const mp_word ai = a[i];
    r[i] = ai - bi;
    borrow += ai < bi;
  }
  return borrow;
}

mp_word mpw_add_1(mp_word* r, const mp_word* a, int32_t n, mp_word c) {
  int32_t i = 0;
  for (; i < n && c != 0; ++i) {
    r[i] = a[i] + c;
    c = r[i] < c;
  }
  if (r != a) mpw_copy(r + i, a + i, n - i);
  return c;
}

mp_word mpw_sub_1(mp_word* r, const mp_word* a, int32_t n, mp_word c) {
  int32_t i = 0;
  for (; i < n && c != 0; ++i) {
    const mp_word ai = a[i];
    r[i] = ai - c;
    c = ai < c;
  }
  if (r != a) mpw_copy(r + i, a + i, n - i);
  return c;
}

mp_word mpw_add(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn) {
  return mpw_add_1(r + bn, a + bn, an - bn, mpw_add_n(r, a, b, bn));
}

mp_word mpw_sub(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn) {
  return mpw_sub_1(r + bn, a + bn, an - bn, mpw_sub_n(r, a, b, bn));
}

mp_word mpw_lshift(mp_word* r, const mp_word* a, int32_t n, int s) {
  if (n == 0) return 0;
  const mp_word out = a[n - 1] >> (WORD_BITS - s);
  for (int32_t i = n - 1; i > 0; --i) r[i] = (a[i] << s) | (a[i - 1] >> (WORD_BITS - s));
  r[0] = a[0] << s;
  return out;
}

mp_word mpw_rshift(mp_word* r, const mp_word* a, int32_t n, int s) {
  if (n == 0) return 0;
  const mp_word out = a[0] << (WORD_BITS - s);
  for (int32_t i = 0; i + 1 < n; ++i) r[i] = (a[i] >> s) | (a[i + 1] << (WORD_BITS - s));
  r[n - 1] = a[n - 1] >> s;
  return out;
}

mp_word mpw_mul_1(mp_word* r, const mp_word* a, int32_t n, mp_word b) {
  mp_word carry = 0;
  for (int32_t i = 0; i < n; ++i) {
    const u128 t = static_cast<u128>(a[i]) * b + carry;
    r[i] = static_cast<mp_word>(t);
    carry = static_cast<mp_word>(t >> 64);
  }
  return carry;
}


void mpw_divexact_by3(mp_word* a, int32_t n) {
  // Exact division by its inverse modulo 2^64, from the bottom word up: each
  // quotient word is (word - borrow) * 3^-1, and the borrow into the next word is
  // the high word of quotient * 3.
  constexpr mp_word INV3 = 0xAAAAAAAAAAAAAAABull;
  mp_word borrow = 0;
  for (int32_t i = 0; i < n; ++i) {
    const mp_word w = a[i];
    const mp_word x = w - borrow;
    const mp_word q = x * INV3;
    a[i] = q;
    borrow = (w < borrow) + static_cast<mp_word>((static_cast<u128>(q) * 3) >> 64);
  }
}

void mpw_mul_basecase(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn) {
  if (an == bn && an <= MPW_FIXED_MAX_WORDS) return MPW_MUL_FIXED[an - 1](r, a, b);
  mul_basecase_any(r, a, an, b, bn);
}

void mpw_sqr_basecase(mp_word* r, const mp_word* a, int32_t n) {
  if (n <= MPW_FIXED_MAX_WORDS) return MPW_SQR_FIXED[n - 1](r, a);
  // The cross products a[i] * a[j] (i < j) once, doubled by a shift, then the
  // squares a[i]^2 added on the diagonal.
  sqr_cross_any(r, a, n);
  if (n > 1) r[2 * n - 1] = mpw_lshift(r + 1, r + 1, 2 * n - 2, 1);
  mp_word carry = 0;
  for (int32_t i = 0; i < n; ++i) {
    const u128 sq = static_cast<u128>(a[i]) * a[i];
    u128 s = static_cast<u128>(r[2 * i]) + static_cast<mp_word>(sq) + carry;
    r[2 * i] = static_cast<mp_word>(s);
    s = static_cast<u128>(r[2 * i + 1]) + static_cast<mp_word>(sq >> 64) + static_cast<mp_word>(s >> 64);
    r[2 * i + 1] = static_cast<mp_word>(s);
    carry = static_cast<mp_word>(s >> 64);
  }
}

mp_word mpw_montgomery_inverse(mp_word m0) {
  mp_word inv = m0;  // correct to 3 bits for odd m0; each step doubles the bits
  for (int i = 0; i < 5; ++i) inv *= 2 - m0 * inv;
  return 0 - inv;
}

void mpw_redc_1(mp_word* r, mp_word* x, const mp_word* m, int32_t n, mp_word minv) {
  redc_rows_any(x, m, n, minv);
  const mp_word carry = mpw_add_n(r, x + n, x, n);
  if (carry != 0 || mpw_cmp(r, m, n) >= 0) mpw_sub_n(r, r, m, n);
}

mpw_buffer::mpw_buffer(int64_t words) {
  if (words <= LOCAL_WORDS) return;
  const int64_t bytes = words * static_cast<int64_t>(sizeof(mp_word));
  if (bytes > std::numeric_limits<int32_t>::max()) throw MPXMemory("mp_init_prim: alloc");
  words_ = static_cast<mp_word*>(mp_getmem(static_cast<int32_t>(bytes)));
  if (words_ == nullptr) throw MPXMemory("mp_init_prim: alloc");
  bytes_ = bytes;
}

mpw_buffer::~mpw_buffer() {
  if (bytes_ == 0) return;
  void* p = words_;
  mp_freemem(p, static_cast<int32_t>(bytes_));
}
