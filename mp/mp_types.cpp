// Error state, configuration, radix tables, heap helpers and the library's start-up.
#include "mp/mp_types.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "prng/mp_prng.h"

constinit thread_local int32_t mp_error = 0;

uint16_t mp_karatsuba_mul_cutoff;
uint16_t mp_toom3_mul_cutoff;
uint16_t mp_karatsuba_sqr_cutoff;
uint16_t mp_toom3_sqr_cutoff;
uint16_t mp_recdiv_cutoff;
bool mp_show_plus;
bool mp_uppercase;
bool mp_clear_zero;
int32_t mp_alloc_granularity;
int32_t mp_alloc_mask;
int32_t mp_radix_power[37];
int32_t mp_radix_exponent[37];

void mp_set_error(int32_t value) { mp_error = value; }

void mp_assertion_failed(const char* condition, const char* file) {
  const std::string name(file);
  throw MPAssertionFailed(std::string(condition) + " (" + name.substr(0, name.rfind('.')) + ")");
}

void mp_set_alloc_granularity(int32_t n) {
  if (n <= 8)
    mp_alloc_granularity = 8;
  else if (n <= 16)
    mp_alloc_granularity = 16;
  else if (n <= 32)
    mp_alloc_granularity = 32;
  else
    mp_alloc_granularity = 64;
  mp_alloc_mask = mp_alloc_granularity - 1;
}

namespace {

// The test seam's budget, shared by every thread: -1 is no limit.
std::atomic<int64_t> alloc_limit{-1};

// Consumes one allocation of the test seam's budget; false when it is used up.
bool alloc_allowed() {
  int64_t left = alloc_limit.load(std::memory_order_relaxed);
  do {
    if (left < 0) return true;
    if (left == 0) return false;
  } while (!alloc_limit.compare_exchange_weak(left, left - 1, std::memory_order_relaxed));
  return true;
}

}  // namespace

void mp_set_alloc_limit(int64_t successes) { alloc_limit = successes < 0 ? -1 : successes; }

void* mp_getmem(int32_t size) {
  if (size <= 0 || !alloc_allowed()) return nullptr;
  return std::malloc(static_cast<size_t>(size));
}

void* mp_getmem_zero(int32_t size) {
  void* p = mp_getmem(size);
  if (p) std::memset(p, 0, static_cast<size_t>(size));
  return p;
}

void* mp_realloc_zero(void* p, int32_t oldsize, int32_t newsize) {
  if (oldsize == newsize) return p;
  if (newsize > oldsize && !alloc_allowed()) return nullptr;
  void* q = std::realloc(p, static_cast<size_t>(newsize));
  if (q && newsize > oldsize)
    std::memset(static_cast<char*>(q) + oldsize, 0, static_cast<size_t>(newsize - oldsize));
  return q;
}

void mp_freemem(void*& p, int32_t /*size*/) {
  if (!p) return;
  std::free(p);
  p = nullptr;
}

namespace {

void mp_types_startup() {
  mp_show_plus = false;
  mp_uppercase = false;
  mp_clear_zero = false;
  mp_set_error(0);
  mp_karatsuba_mul_cutoff = MP_STARTUP_KARATSUBA_MUL_CUTOFF;
  mp_karatsuba_sqr_cutoff = MP_STARTUP_KARATSUBA_SQR_CUTOFF;
  mp_recdiv_cutoff = MP_STARTUP_RECDIV_CUTOFF;
  mp_toom3_mul_cutoff = 2 * mp_karatsuba_mul_cutoff;
  mp_toom3_sqr_cutoff = 2 * mp_karatsuba_sqr_cutoff;
  for (int32_t r = 2; r <= 36; ++r) {
    int32_t limit = 0x7FFFFFFF, power = 1, exponent = 0;
    while (r <= limit) {
      power *= r;
      ++exponent;
      limit /= r;
    }
    mp_radix_power[r] = power;
    mp_radix_exponent[r] = exponent;
  }
}

void mp_base_startup() { mp_set_alloc_granularity(16); }

// The library's start-up, in its fixed order. Living in the unit that defines
// mp_error, it is linked into every program that uses a number, and the high
// priority runs it before ordinary static initialisers.
__attribute__((constructor(101))) void mp_library_startup() {
  mp_types_startup();
  prng_startup();
  mp_base_startup();
}

}  // namespace
