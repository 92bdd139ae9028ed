// Segmented sieve of Eratosthenes over the odd numbers below 2^31.
#include "numth/mp_prime.h"

#include <cstring>

#include "mp/mp_types.h"

namespace {

constexpr int32_t SEGMENT_BYTES = 32768;  // one byte per odd number of a 65536-wide segment
constexpr int32_t SEGMENT_COUNT = 32768;  // segments 0 .. 32767 cover 0 .. 2^31 - 1
constexpr int32_t OFFSETS_SIZE = SIEVE_PRIME_COUNT * static_cast<int32_t>(sizeof(int32_t));

bool has_blocks(const prime_sieve& sieve) { return sieve.offsets && sieve.marks; }

}  // namespace

void prime_sieve_init(prime_sieve& sieve, int32_t start) {
  sieve.offsets = static_cast<int32_t*>(mp_getmem(OFFSETS_SIZE));
  sieve.marks = static_cast<uint8_t*>(mp_getmem(SEGMENT_BYTES));
  sieve.segment = SEGMENT_COUNT;
  sieve.next_index = 0;
  prime_sieve_reset(sieve, start);
}

void prime_sieve_reset(prime_sieve& sieve, int32_t start) {
  if (!has_blocks(sieve)) {
    sieve.segment = SEGMENT_COUNT;
    return;
  }
  if (start < 0) start = 0;
  if (start & 1)
    --start;
  else if (start <= 2)
    start = 1;
  sieve.segment = start / 65536;
  sieve.next_index = (start % 65536) / 2;
  const int32_t base = sieve.segment * 65536;
  for (int32_t i = 0; i < SIEVE_PRIME_COUNT; ++i) {
    const int32_t p = sieve_primes[i];
    if (base == 0) {
      sieve.offsets[i] = p + p / 2;  // byte of 3p: the prime itself stays unmarked
    } else {
      int32_t d = p - base % p;  // base + d: the least multiple of p above base
      if ((d & 1) == 0) d += p;
      sieve.offsets[i] = d / 2;
    }
  }
  prime_sieve_fill(sieve);
}

void prime_sieve_fill(prime_sieve& sieve) {
  uint8_t* marks = sieve.marks;
  std::memset(marks, 0, SEGMENT_BYTES);
  for (int32_t i = 0; i < SIEVE_PRIME_COUNT; ++i) {
    const int32_t p = sieve_primes[i];
    int32_t j = sieve.offsets[i];
    for (; j < SEGMENT_BYTES; j += p) marks[j] = 1;
    sieve.offsets[i] = j - SEGMENT_BYTES;
  }
}

int32_t prime_sieve_next(prime_sieve& sieve) {
  if (sieve.segment >= SEGMENT_COUNT) return 1;
  if (sieve.next_index == 0 && sieve.segment == 0) {
    sieve.next_index = 1;  // byte 0 of segment 0 is the number 1; 2 takes its place
    return 2;
  }
  for (;;) {
    const uint8_t* marks = sieve.marks;
    for (int32_t j = sieve.next_index; j < SEGMENT_BYTES; ++j) {
      if (marks[j] == 0) {
        sieve.next_index = j + 1;
        return sieve.segment * 65536 + 2 * j + 1;
      }
    }
    ++sieve.segment;
    sieve.next_index = 0;
    if (sieve.segment >= SEGMENT_COUNT) return 1;
    prime_sieve_fill(sieve);
  }
}

void prime_sieve_clear(prime_sieve& sieve) {
  void* offsets = sieve.offsets;
  void* marks = sieve.marks;
  mp_freemem(offsets, OFFSETS_SIZE);
  mp_freemem(marks, SEGMENT_BYTES);
  sieve.offsets = nullptr;
  sieve.marks = nullptr;
  sieve.segment = SEGMENT_COUNT;  // a stray next after clear gives 1 instead of reading freed memory
}
