// Shared by the fuzz targets: the failure report that makes libFuzzer keep the
// input, and the check of a result against GMP. Includes the test support they use
// (the GMP bridge, record checks, guards, the owning number).
#pragma once

#include <gmp.h>

#include <string>

#include "mp/mp_number.h"
#include "tests/support/mp_gmp.h"
#include "tests/support/record_shape.h"

// text with every byte outside printable ASCII written as \xNN, for reports.
std::string printable(const std::string& text);

// Reports a finding on stderr and aborts, so that libFuzzer saves the input.
[[noreturn]] void fail(const std::string& what);
// fail() unless a is well formed and equal to z.
void check_value(const mp_int& a, mpz_srcptr z, const std::string& what);
