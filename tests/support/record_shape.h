// The invariants of a number record, checked by the tests and the fuzz targets.
#pragma once

#include <string>

#include "mp/mp_types.h"

// Empty when a keeps the record invariants (magic set, used <= alloc, digits below
// 2^31, zero tail above used, clamped, no negative zero), else what is wrong.
std::string shape_problem(const mp_int& a);
