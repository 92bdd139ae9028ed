// The bridge between Norvane numbers and GMP, for the tests, the fuzz targets and
// the benchmarks: an owning GMP integer, conversions both ways, GMP's text and GMP's
// base-2 Fermat test. The 31-bit digits, least significant first, are GMP's import
// and export format with one unused ("nail") bit per 32-bit word.
#pragma once

#include <gmp.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "mp/mp_base.h"

// A GMP integer that releases itself; passes as mpz_ptr / mpz_srcptr.
struct Mpz {
  mpz_t v;
  Mpz() { mpz_init(v); }
  explicit Mpz(const char* decimal) { mpz_init_set_str(v, decimal, 10); }
  ~Mpz() { mpz_clear(v); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  operator mpz_ptr() { return v; }
  operator mpz_srcptr() const { return v; }
};

constexpr size_t NAIL_BITS = 32 - DIGIT_BIT;

// z := a.
void to_mpz(const mp_int& a, mpz_ptr z);
// a (initialised) := z. a's array is grown to exactly the digits z needs (tests rely
// on the array size this gives).
void from_mpz(mpz_srcptr z, mp_int& a);
// a and z hold the same value (a's shape is not checked).
bool equals_mpz(const mp_int& a, mpz_srcptr z);

// z as text in the given radix (2..36), lower-case letters.
std::string mpz_text(mpz_srcptr z, int radix = 10);

// The base-2 Fermat test computed by GMP: 2^(n-1) mod n == 1 for an odd n >= 3.
bool gmp_is_psp2(mpz_srcptr n);
// The low 64 bits of 2^(n-1) mod n computed by GMP for an odd n >= 3; 0 for the others.
uint64_t gmp_fermat_residue(mpz_srcptr n);

// n := the Carmichael number (6k+1)(12k+1)(18k+1) of the least k above the given
// one whose three factors are prime (so a base-2 pseudoprime); k is left there, so
// that calling again gives the next one.
void next_chernick_carmichael(mpz_ptr k, mpz_ptr n);
