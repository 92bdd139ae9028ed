// Number record, digit constants, error state, exceptions, configuration and
// the heap helpers of the multi-precision library.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "mp/mp_tuning.h"

using mp_digit = uint32_t;

constexpr int32_t DIGIT_BIT = 31;
constexpr mp_digit MP_MASK = 0x7FFFFFFF;
constexpr int32_t MP_MAXDIGITS = 0x1000000;
constexpr int32_t MP_MAXBIT = MP_MAXDIGITS * DIGIT_BIT;
constexpr uint16_t MP_MAGIC = 0xBAF5;

// A signed multi-precision integer: digits of 31 bits, least significant first.
// Digits from `used` to `alloc` - 1 are always zero; zero has sign 0.
struct mp_int {
  mp_digit* pdigits;
  int32_t alloc;
  int32_t used;
  uint16_t sign;
  uint16_t magic;
};

// Per-thread error state; while it is not 0 every routine returns at once.
// constinit makes every test one plain thread-local load, without the init wrapper
// call (whose inlined form GCC 12's UBSan build flags as a null load).
extern constinit thread_local int32_t mp_error;
void mp_set_error(int32_t value);

// Every failure of the library is raised as one of these; what() is the message.
class MPXError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class MPXMemory : public MPXError {
 public:
  using MPXError::MPXError;
};
class MPXRange : public MPXError {
 public:
  using MPXError::MPXError;
};
class MPXBadArg : public MPXError {
 public:
  using MPXError::MPXError;
};
class MPXMaxDigits : public MPXError {
 public:
  using MPXError::MPXError;
};
class MPXNotInit : public MPXError {
 public:
  using MPXError::MPXError;
};

// A failed internal consistency check: "<condition> (<unit>)". Not an MPXError,
// since no valid call can reach it.
class MPAssertionFailed : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};
// `file` is the source file the check stands in; its name without the extension
// is the unit named in the message.
[[noreturn]] void mp_assertion_failed(const char* condition, const char* file);
// MP_ASSERT(cond, text): when cond is false, throws MPAssertionFailed with text and
// the unit of the file it is written in ("(mp_div)" in mp/mp_div.cpp). Use it in
// any file of the library for a condition that no valid call can break.
#define MP_ASSERT(cond, text)                                 \
  do {                                                        \
    if (!(cond)) mp_assertion_failed(text, __FILE_NAME__);    \
  } while (0)

// Configuration, process-wide, set at start-up: the specified cutoffs (their
// values and those of every other cutoff of the library are in mp_tuning.h) and the
// text and allocation settings.
extern uint16_t mp_karatsuba_mul_cutoff;
extern uint16_t mp_toom3_mul_cutoff;
extern uint16_t mp_karatsuba_sqr_cutoff;
extern uint16_t mp_toom3_sqr_cutoff;
extern uint16_t mp_recdiv_cutoff;
extern bool mp_show_plus;
extern bool mp_uppercase;
extern bool mp_clear_zero;
extern int32_t mp_alloc_granularity;
extern int32_t mp_alloc_mask;

// For radix r (2..36): the largest power of r that fits one digit, and its exponent.
extern int32_t mp_radix_power[37];
extern int32_t mp_radix_exponent[37];

void mp_set_alloc_granularity(int32_t n);

// Heap helpers; sizes in bytes. A failed allocation gives nullptr, never an exception.
void* mp_getmem(int32_t size);
void* mp_getmem_zero(int32_t size);
void* mp_realloc_zero(void* p, int32_t oldsize, int32_t newsize);
void mp_freemem(void*& p, int32_t size);

// Test seam: after `successes` more successful allocations (mp_getmem, mp_getmem_zero,
// a growing mp_realloc_zero) the heap helpers return nullptr. A negative value, the
// default, lifts the limit.
void mp_set_alloc_limit(int64_t successes);
