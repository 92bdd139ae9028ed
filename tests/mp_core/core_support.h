// Helpers shared by the core tests: copyable GMP values for tables, numbers built
// from them and the operand pools.
#pragma once

#include <string>
#include <vector>

#include "tests/support/gmp_oracle.h"

// A copyable GMP integer, so that operands and expected values fit in tables.
class Big {
 public:
  Big() { mpz_init(z_); }
  Big(int v) { mpz_init_set_si(z_, v); }                        // NOLINT: implicit for tables
  Big(long v) { mpz_init_set_si(z_, v); }                       // NOLINT: implicit for tables
  Big(const char* text) { mpz_init_set_str(z_, text, 0); }      // NOLINT: "0x..." or decimal
  explicit Big(mpz_srcptr z) { mpz_init_set(z_, z); }
  Big(const Big& o) { mpz_init_set(z_, o.z_); }
  Big& operator=(const Big& o) {
    mpz_set(z_, o.z_);
    return *this;
  }
  ~Big() { mpz_clear(z_); }
  operator mpz_srcptr() const { return z_; }
  mpz_ptr get() { return z_; }
  Big operator-() const;
  std::string text() const { return mpz_text(z_); }

 private:
  mpz_t z_;
};

// 2^k + d.
Big pow2(unsigned long k, long d = 0);

// A number holding a table value for the length of one expression:
// mp_add(N(5), N(-5), z).
struct N {
  mp_number n;
  N(const Big& v) { from_mpz(v, n); }  // NOLINT: implicit
  operator const mp_int&() const { return n; }
  operator mp_int&() { return n; }
  mp_int* operator&() { return &n; }
};

// Loads z into the initialised number a.
inline void load(mp_int& a, mpz_srcptr z) { from_mpz(z, a); }

// Zero, small values, values around half and whole digits, 2^(31k) - 1, 2^(31k) and
// 2^(31k) + 1 for k = 1..max_k, and every digit 0x7FFFFFFF; each with both signs.
std::vector<Big> boundary_values(int max_k);
// `count` random numbers of 0 to a few hundred digits (mostly short ones), of every
// shape of Operands::any, half of them negative.
std::vector<Big> random_values(Operands& ops, int count);
// boundary_values(4), values that fill a fresh 16-digit array exactly, and
// random_values(count).
std::vector<Big> operand_pool(Operands& ops, int count);

// A number to receive a result, first filled with leftovers of `digits` digits, so that
// a result shorter than the old value must clear the digits above it.
void dirty(mp_int& z, int digits);
