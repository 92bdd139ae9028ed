// GoogleTest checks of Norvane numbers: record invariants, values against GMP,
// untouched records and the library's exceptions. Includes the rest of the test
// support (the GMP bridge, random operands, scoped guards, the owning number).
#pragma once

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "mp/mp_base.h"
#include "mp/mp_number.h"
#include "tests/support/guards.h"
#include "tests/support/mp_gmp.h"
#include "tests/support/operands.h"
#include "tests/support/record_shape.h"

// The record invariants: used <= alloc, digits below 2^31, zero tail, clamped form.
::testing::AssertionResult well_formed(const mp_int& a);
// well_formed and equal in value to z.
::testing::AssertionResult same_value(const mp_int& a, mpz_srcptr z);

// All five fields and the whole digit array of a record.
struct Snapshot {
  explicit Snapshot(const mp_int& a);
  mp_int record;
  std::vector<mp_digit> digits;
};
// a still has exactly the fields and digits of s.
::testing::AssertionResult unchanged(const mp_int& a, const Snapshot& s);

// f raises an exception of exactly class `cls` with exactly `message`, caught as MPXError.
::testing::AssertionResult raises(const std::function<void()>& f, const std::type_info& cls,
                                  const std::string& message);
