// Residues of one multi-precision number modulo many word-size moduli: the cost of
// sieving by billions of primes above the table. The number is prepared once in the
// forms the kernels read; each call then reduces it by a whole array of moduli,
// several moduli at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mp/mp_types.h"

// Bits per piece of the floating-point kernel: a piece and the residue scaled by
// 2^48 stay exact in a double's 53 bits for moduli below VECTOR_MODULUS_LIMIT.
constexpr int32_t RESIDUE_CHUNK_BITS = 48;
// Moduli from here on go through the integer kernel on every path.
constexpr uint64_t VECTOR_MODULUS_LIMIT = uint64_t{1} << 50;

// |a| and its sign in the forms of the two kernels. Immutable once built, so any
// number of threads may read one PreparedNumber at a time.
class PreparedNumber {
 public:
  explicit PreparedNumber(const mp_int& a);
  // The value v (a non-negative 64-bit number, e.g. a window's distance).
  explicit PreparedNumber(uint64_t v);

  bool negative() const { return negative_; }
  // |a| in 64-bit words, most significant first, without leading zero words.
  const std::vector<uint64_t>& words() const { return words_; }
  // |a| in pieces of RESIDUE_CHUNK_BITS bits as exact doubles, most significant
  // first, without leading zero pieces.
  const std::vector<double>& chunks() const { return chunks_; }

 private:
  void set_words(std::vector<uint64_t> little_endian);

  bool negative_ = false;
  std::vector<uint64_t> words_;
  std::vector<double> chunks_;
};

enum class ResidueKernel {
  fastest,   // the vector kernel where the processor has AVX2 and FMA, else portable
  portable,  // 64-bit integer arithmetic only, on any processor
};

// True when ResidueKernel::fastest runs the AVX2/FMA kernel on this processor.
bool vector_residue_kernel_available();

// r[i] := a mod m[i], floored (0 <= r[i] < m[i], also for negative a), for
// 0 <= i < count. Every modulus 1 <= m[i] < 2^64 is exact on both kernels. A zero
// modulus raises MPXRange "prime_residues: m=0" before any r[i] is written.
// r must not overlap m. a is only read, so calls may run concurrently.
//
// Portable kernel: per modulus the normalised divisor d = m << s and its reciprocal
// floor((2^128 - 1) / d) - 2^64, then one two-word by one-word division step with
// that reciprocal per 64-bit word of a (Möller and Granlund), four moduli interleaved.
// Vector kernel (moduli below VECTOR_MODULUS_LIMIT): per lane the residue is kept
// as a double in (-m, m) and each 48-bit piece c folded in by
// q = round((r 2^48 + c) / m), r := (r 2^48 - q m) + c, exact through one FMA;
// twelve vectors of four moduli at a time.
void prime_residues(const PreparedNumber& a, const uint64_t* m, size_t count, uint64_t* r,
                    ResidueKernel kernel = ResidueKernel::fastest);
