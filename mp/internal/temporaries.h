// Internal: the temporaries of one library call, zero records that the call
// initialises and that are released when the call ends, also when an exception
// passes through it.
#pragma once

#include <array>
#include <cstddef>

#include "mp/mp_base.h"

template <std::size_t N>
struct mp_temporaries {
  std::array<mp_int, N> v{};

  mp_temporaries() = default;
  mp_temporaries(const mp_temporaries&) = delete;
  mp_temporaries& operator=(const mp_temporaries&) = delete;
  ~mp_temporaries() {
    for (mp_int& x : v) mp_clear(x);
  }
};
