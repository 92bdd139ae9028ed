// Scoped changes of the library's process-wide state for one test or fuzz input:
// the allocation limit, the error state and the configuration variables.
#pragma once

#include <cstdint>

#include "mp/mp_types.h"

// Limits the heap helpers to `successes` more allocations; lifts the limit on exit.
struct AllocLimit {
  explicit AllocLimit(int64_t successes) { mp_set_alloc_limit(successes); }
  ~AllocLimit() { mp_set_alloc_limit(-1); }
  AllocLimit(const AllocLimit&) = delete;
  AllocLimit& operator=(const AllocLimit&) = delete;
};

// Sets mp_error while it lives and clears it afterwards.
struct ErrorState {
  ErrorState() { mp_set_error(1); }
  ~ErrorState() { mp_set_error(0); }
  ErrorState(const ErrorState&) = delete;
  ErrorState& operator=(const ErrorState&) = delete;
};

// Gives a configuration variable (a cutoff, a flag) another value while it lives.
template <typename T>
class Setting {
 public:
  Setting(T& variable, T value) : variable_(variable), saved_(variable) { variable = value; }
  ~Setting() { variable_ = saved_; }
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;

 private:
  T& variable_;
  T saved_;
};
