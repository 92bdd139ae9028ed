// mp_number: an mp_int that owns its digits. It is initialised when constructed and
// released when destroyed, also when an exception passes, so code above the library
// (the search, tests, benchmarks, fuzz targets) never clears numbers by hand. The
// library's own routines keep working on plain records.
#pragma once

#include <cstdint>
#include <utility>

#include "mp/mp_base.h"

class mp_number {
 public:
  mp_number() { mp_init(v); }
  // Initialised to the value of a decimal text (mp_read_decimal's rules and errors).
  explicit mp_number(const char* decimal) : mp_number() { mp_read_decimal(v, decimal); }
  explicit mp_number(int32_t value) : mp_number() { mp_set_int(v, value); }
  ~mp_number() { mp_clear(v); }

  mp_number(const mp_number&) = delete;
  mp_number& operator=(const mp_number&) = delete;
  // A moved-from number holds no digits; it may only be destroyed or assigned to.
  mp_number(mp_number&& other) noexcept : v(std::exchange(other.v, mp_int{})) {}
  mp_number& operator=(mp_number&& other) noexcept {
    std::swap(v, other.v);
    return *this;
  }

  operator mp_int&() { return v; }
  operator const mp_int&() const { return v; }
  mp_int* operator&() { return &v; }
  const mp_int* operator&() const { return &v; }

  mp_int v;
};
