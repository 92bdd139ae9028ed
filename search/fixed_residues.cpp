#include "search/fixed_residues.h"

#include <iterator>

FixedResidues::FixedResidues(const mp_int& a)
    : digits_(std::make_reverse_iterator(a.pdigits + a.used), std::make_reverse_iterator(a.pdigits)),
      negative_(a.sign != 0 && a.used > 0) {}

int32_t FixedResidues::mod(int32_t m) const {
  const uint64_t modulus = static_cast<uint32_t>(m);
  // floor((2^64 - 1) / m) underestimates 2^64 / m by less than 1, so the estimated
  // quotient of x < 2^62 is short by at most 2 and the remainder below 3m.
  const uint64_t reciprocal = UINT64_MAX / modulus;
  uint64_t r = 0;
  for (const mp_digit d : digits_) {
    const uint64_t x = (r << DIGIT_BIT) | d;
    const uint64_t q = static_cast<uint64_t>((static_cast<unsigned __int128>(x) * reciprocal) >> 64);
    r = x - q * modulus;
    while (r >= modulus) r -= modulus;
  }
  if (negative_ && r != 0) r = modulus - r;
  return static_cast<int32_t>(r);
}
