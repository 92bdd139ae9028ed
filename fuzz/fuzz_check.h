// Shared by the fuzz targets: owning wrappers, the record invariants, and the
// failure report that makes libFuzzer keep the input.
#pragma once

#include <gmp.h>

#include <string>

#include "mp/mp_types.h"
#include "tests/support/mp_gmp.h"

// A GMP integer that releases itself.
struct Mpz {
  mpz_t z;
  Mpz() { mpz_init(z); }
  ~Mpz() { mpz_clear(z); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  operator mpz_ptr() { return z; }
  operator mpz_srcptr() const { return z; }
};

// An initialised number that releases itself.
struct Num {
  mp_int v;
  Num();
  ~Num();
  Num(const Num&) = delete;
  Num& operator=(const Num&) = delete;
  operator mp_int&() { return v; }
  operator const mp_int&() const { return v; }
};

// Empty when a keeps the record invariants (magic, used <= alloc, digits below
// 2^31, zero tail, clamped, no negative zero), else what is wrong.
std::string shape_problem(const mp_int& a);

// text with every byte outside printable ASCII written as \xNN, for reports.
std::string printable(const std::string& text);

// Reports a finding on stderr and aborts, so that libFuzzer saves the input.
[[noreturn]] void fail(const std::string& what);
// fail() unless a is well formed and equal to z.
void check_value(const mp_int& a, mpz_srcptr z, const std::string& what);
