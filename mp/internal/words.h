// Internal: the 64-bit word layer under the products, squares and the Fermat test.
// Numbers here are little-endian arrays of 64-bit words given by a pointer and a
// length; routines return their carry or borrow and take scratch from the caller.
// The repacking between the library's 31-bit digits and words is in this layer
// only. Not part of the library's public interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mp/mp_types.h"

using mp_word = uint64_t;

constexpr int32_t WORD_BITS = 64;

// ---- Repacking (words.cpp) ----

// Words that hold `digits` 31-bit digits: ceil(31 * digits / 64).
constexpr int32_t mpw_words_for_digits(int32_t digits) {
  return static_cast<int32_t>((int64_t{digits} * DIGIT_BIT + WORD_BITS - 1) / WORD_BITS);
}
// Digits that hold `words` words: ceil(64 * words / 31).
constexpr int32_t mpw_digits_for_words(int32_t words) {
  return static_cast<int32_t>((int64_t{words} * WORD_BITS + DIGIT_BIT - 1) / DIGIT_BIT);
}
// w[0 .. mpw_words_for_digits(n)) := the n digits d, bit for bit.
void mpw_pack(mp_word* w, const mp_digit* d, int32_t n);
// d[0 .. nd) := the low 31 * nd bits of the nw words w (zero bits above them).
void mpw_unpack(mp_digit* d, int32_t nd, const mp_word* w, int32_t nw);
// Bits of the value of w[0 .. n) (0 for zero).
int64_t mpw_bit_length(const mp_word* w, int32_t n);
// Digits that the value of w[0 .. n) fills (0 for zero).
int32_t mpw_digits_of(const mp_word* w, int32_t n);
// z := the words w[0 .. n), whose value fits `digits` digits, with the given sign
// when not zero; clamped. z's array must hold the digits already.
void mpw_store(mp_int& z, const mp_word* w, int32_t n, int32_t digits, uint16_t sign);

// ---- Loops (words.cpp) ----
// Unless noted, r may be the same array as an operand but may not overlap it
// otherwise; n >= 0.

// Length of w[0 .. n) without its leading zero words.
inline int32_t mpw_normalized(const mp_word* w, int32_t n) {
  while (n > 0 && w[n - 1] == 0) --n;
  return n;
}
void mpw_zero(mp_word* r, int32_t n);
void mpw_copy(mp_word* r, const mp_word* a, int32_t n);  // r <= a or apart: copies upwards
// Compares a and b of n words each: -1, 0 or 1.
int mpw_cmp(const mp_word* a, const mp_word* b, int32_t n);
// r := a + b (n words each), returns the carry.
mp_word mpw_add_n(mp_word* r, const mp_word* a, const mp_word* b, int32_t n);
// r := a - b (n words each), returns the borrow.
mp_word mpw_sub_n(mp_word* r, const mp_word* a, const mp_word* b, int32_t n);
// r := a + b with an >= bn, returns the carry out of word an.
mp_word mpw_add(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn);
// r := a - b with an >= bn, returns the borrow out of word an.
mp_word mpw_sub(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn);
// r := a + c for one word c, returns the carry.
mp_word mpw_add_1(mp_word* r, const mp_word* a, int32_t n, mp_word c);
// r := a - c for one word c, returns the borrow.
mp_word mpw_sub_1(mp_word* r, const mp_word* a, int32_t n, mp_word c);
// r := a * 2^s for 1 <= s <= 63, returns the bits shifted out at the top. r may be a.
mp_word mpw_lshift(mp_word* r, const mp_word* a, int32_t n, int s);
// r := a / 2^s for 1 <= s <= 63, returns the bits shifted out at the bottom (in the
// top of the word). r may be a.
mp_word mpw_rshift(mp_word* r, const mp_word* a, int32_t n, int s);
// r := a * b for one word b, returns the high word.
mp_word mpw_mul_1(mp_word* r, const mp_word* a, int32_t n, mp_word b);
// r := r + a * b for one word b, returns the high word (the carry into r[n]).
mp_word mpw_addmul_1(mp_word* r, const mp_word* a, int32_t n, mp_word b);
// a := a / 3 in place, for an a divisible by 3 (the division is exact).
void mpw_divexact_by3(mp_word* a, int32_t n);

// Whether the Fermat test may square in AVX2 vectors (montgomery_vector.h): the
// processor has AVX2 and the portable kernels are not forced (kernel_seam.h).
bool mpw_vector_kernels();
// Whether it may square in AVX-512 vectors with the IFMA instructions: the
// processor has them and the portable kernels are not forced.
bool mpw_ifma_kernels();

// ---- School-book product and square (words.cpp) ----
// r[0 .. an + bn) := a * b for an >= bn >= 1; r apart from a and b.
void mpw_mul_basecase(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn);
// r[0 .. 2n) := a^2 for n >= 1; r apart from a.
void mpw_sqr_basecase(mp_word* r, const mp_word* a, int32_t n);

// ---- Montgomery reduction (words.cpp) ----
// -m^-1 mod 2^64 for an odd m0 (the lowest word of the modulus).
mp_word mpw_montgomery_inverse(mp_word m0);
// r[0 .. n) := x * 2^(-64 n) mod m, for an odd m of n words and x < m * 2^(64 n)
// given in x[0 .. 2n), which is destroyed. minv = mpw_montgomery_inverse(m[0]).
// r apart from x and m; the result is fully reduced, below m.
void mpw_redc_1(mp_word* r, mp_word* x, const mp_word* m, int32_t n, mp_word minv);

// ---- Products of any size (words_mul.cpp) ----
// The methods of mp_mul and mp_sqr on words: school-book, Karatsuba, Toom-3, the
// chunked product of unbalanced operands and the transform product, chosen by
// mpw_product_method. Every r is apart from the operands; scratch is at least as
// large as the matching *_scratch size and apart from everything else.

enum class mpw_method { basecase, karatsuba, toom3, chunked, ntt };
// The one choice of a method by the library's cutoffs (digit counts), for a product
// whose shorter operand fills min_digits digits (unbalanced: the longer is at least
// twice as long), or for a square. A whole number (mp_mul, mp_sqr) follows the
// specified cutoffs and the transform's; a piece inside a method (a word count
// compared through the digits it fills) goes to the school-book kernels below
// mp_basecase_mul_cutoff / mp_basecase_sqr_cutoff or when too short to split.
mpw_method mpw_product_method(int32_t min_digits, bool unbalanced, bool square, bool piece);

// Words of scratch that a product of an and bn words needs (mpw_mul and the three
// methods below); the square of n words needs mpw_mul_scratch(n, n).
int64_t mpw_mul_scratch(int32_t an, int32_t bn);
// r[0 .. an + bn) := a * b (an, bn >= 0), by the method the cutoffs pick.
void mpw_mul(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn, mp_word* scratch);
// r[0 .. 2n) := a^2 (n >= 0), by the method the cutoffs pick.
void mpw_sqr(mp_word* r, const mp_word* a, int32_t n, mp_word* scratch);
// The same by the given method at this level, for normalised operands with
// an >= bn >= 1 (n >= 1); the levels below choose by the cutoffs. A square taken
// by the chunked method is a school-book one.
void mpw_mul_by(mpw_method method, mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn,
                mp_word* scratch);
void mpw_sqr_by(mpw_method method, mp_word* r, const mp_word* a, int32_t n, mp_word* scratch);
// The methods themselves, for the top level of mp_mul / mp_sqr, which chooses among
// them by digit counts; sub-products go back through mpw_mul / mpw_sqr.
void mpw_karatsuba_mul(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn,
                       mp_word* scratch);
void mpw_karatsuba_sqr(mp_word* r, const mp_word* a, int32_t n, mp_word* scratch);
void mpw_toom3_mul(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn, mp_word* scratch);
void mpw_toom3_sqr(mp_word* r, const mp_word* a, int32_t n, mp_word* scratch);
// L at least twice as long as S (ln >= 2 sn >= 2): L is cut into chunks of sn words.
void mpw_chunked_mul(mp_word* r, const mp_word* l, int32_t ln, const mp_word* s, int32_t sn,
                     mp_word* scratch);

// ---- Numbers multiplied on words (mp_fastmul.cpp) ----
// The method of the top level is the caller's; the levels below choose by the cutoffs.
// c := |a| * |b| with sign 0, a and b repacked into words; for chunked, the longer
// operand is at least twice as long as the shorter. c may be a or b. c is grown
// and written only after the product is formed: a failed allocation leaves it as
// it was.
void mp_mul_words(const mp_int& a, const mp_int& b, mp_int& c, mpw_method method);
// b := a^2 with sign 0 (any method but chunked at the top level); b may be a.
void mp_sqr_words(const mp_int& a, mp_int& b, mpw_method method);

// ---- Scratch of one call ----
// An array of words taken from the library's heap helpers, released with its
// scope. A failed allocation raises MPXMemory "mp_init_prim: alloc", the message of
// every temporary of the library.
class mpw_buffer {
 public:
  explicit mpw_buffer(int64_t words);
  ~mpw_buffer();
  mpw_buffer(const mpw_buffer&) = delete;
  mpw_buffer& operator=(const mpw_buffer&) = delete;
  mp_word* get() { return words_; }

 private:
  // Small requests are served from the object itself, without the heap.
  static constexpr int64_t LOCAL_WORDS = 256;
  mp_word local_[LOCAL_WORDS];
  mp_word* words_ = local_;
  int64_t bytes_ = 0;  // of a heap block; 0 for the local array
};
