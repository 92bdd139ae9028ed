// Life cycle, assignment, comparison and sizes of numbers.
#include "mp/internal/digits.h"
#include "mp/mp_base.h"

namespace {

// Allocates, releases, assigns and compares numbers held as a digit array, lowest digit first,
// with a used count, a capacity and a sign. Initialisers end in mp_init_prim, growth goes through
// mp_grow, and mp_clear returns the array. The writers keep the digits above used at zero, and
// zero has used 0 and sign 0, which the comparisons rely on. Apart from mp_clear and the small
// tests at the end, functions do nothing or return a default once mp_error is set.
constexpr int32_t DIGIT_BYTES = static_cast<int32_t>(sizeof(mp_digit));

}  // namespace

void mp_init_prim(mp_int& a, int32_t n) {
  if (mp_error != 0) return;
  // n rounded up to the granularity, 0 giving one granule. A negative count rounds
  // to no digits at all, for which no array is allocated: "mp_init_prim: alloc".
  const int64_t size = n == 0 ? mp_alloc_granularity : (static_cast<int64_t>(n) + mp_alloc_mask) & ~int64_t{mp_alloc_mask};
  // Checked in 64 bits, before the size is narrowed for the allocation; the fields are set only
  // once an array exists.
  if (size > MP_MAXDIGITS) throw MPXMaxDigits("mp_init_prim");
  a.pdigits = size > 0 ? static_cast<mp_digit*>(mp_getmem_zero(static_cast<int32_t>(size) * DIGIT_BYTES)) : nullptr;
  if (!a.pdigits) throw MPXMemory("mp_init_prim: alloc");
  a.used = 0;
  a.alloc = static_cast<int32_t>(size);
  a.sign = 0;
  a.magic = MP_MAGIC;
}

void mp_init(mp_int& a) { mp_init_prim(a, 0); }

void mp_init_size(mp_int& a, int32_t n) {
  if (mp_error != 0) return;
  // Tested here so that the exception names this function; a count within the limit can still
  // round up past it and raise from mp_init_prim.
  if (n > MP_MAXDIGITS) throw MPXMaxDigits("mp_init_size");
  mp_init_prim(a, n);
}

void mp_init_size2(mp_int& a, mp_int& b, int32_t n) {
  if (mp_error != 0) return;
  if (n > MP_MAXDIGITS) throw MPXMaxDigits("mp_init_size2");
  mp_init_prim(a, n);
  mp_init_prim(b, n);
}

void mp_init2(mp_int& a, mp_int& b) { mp_init_multi_p({&a, &b}); }

void mp_init4(mp_int& a, mp_int& b, mp_int& c, mp_int& d) { mp_init_multi_p({&a, &b, &c, &d}); }

void mp_init5(mp_int& a, mp_int& b, mp_int& c, mp_int& d, mp_int& e) {
  mp_init_multi_p({&a, &b, &c, &d, &e});
}

void mp_init_multi_p(std::initializer_list<mp_int*> list) {
  if (mp_error != 0) return;
  for (mp_int* a : list) mp_init_prim(*a, 0);
}

void mp_init_multi(std::span<mp_int> list) {
  if (mp_error != 0) return;
  for (mp_int& a : list) mp_init_prim(a, 0);
}

void mp_init_copy(mp_int& a, const mp_int& b) {
  // The array already holds b.used digits, so the copy need not grow it.
  mp_init_size(a, b.used);
  mp_copy(b, a);
}

void mp_grow(mp_int& a, int32_t n) {
  if (mp_error != 0 || a.alloc >= n) return;
  if (n > MP_MAXDIGITS) throw MPXMaxDigits("mp_grow");
  int32_t g = mp_alloc_granularity;
  // Leaves more than one granule spare: with a granularity of 32, n = 40 gives (1 + 2) * 32 = 96
  // digits.
  int32_t size = (n / g + 2) * g;
  void* p = mp_realloc_zero(a.pdigits, a.alloc * DIGIT_BYTES, size * DIGIT_BYTES);
  if (!p) throw MPXMemory("mp_grow: realloc");
  a.pdigits = static_cast<mp_digit*>(p);
  a.alloc = size;
}

void mp_clear(mp_int& a) {
  // A null array marks a cleared number, so a second call does nothing. mp_error is not consulted,
  // so memory is released after an error too.
  if (!a.pdigits) return;
  if (mp_clear_zero) mpd_zero(a.pdigits, a.used);
  void* p = a.pdigits;
  mp_freemem(p, a.alloc * DIGIT_BYTES);
  a = mp_int{nullptr, 0, 0, 0, 0};
}

void mp_clear2(mp_int& a, mp_int& b) {
  mp_clear(a);
  mp_clear(b);
}

void mp_clear4(mp_int& a, mp_int& b, mp_int& c, mp_int& d) {
  mp_clear(a);
  mp_clear(b);
  mp_clear(c);
  mp_clear(d);
}

void mp_clear5(mp_int& a, mp_int& b, mp_int& c, mp_int& d, mp_int& e) {
  mp_clear4(a, b, c, d);
  mp_clear(e);
}

void mp_clear_multi(std::span<mp_int> list) {
  for (mp_int& a : list) mp_clear(a);
}

void mp_clamp(mp_int& a) {
  if (mp_error != 0) return;
  if (a.pdigits) a.used = mpd_normalized(a.pdigits, a.used);
  if (a.used == 0) a.sign = 0;
}

void mp_zero(mp_int& a) {
  if (mp_error != 0) return;
  a.sign = 0;
  a.used = 0;
  // Wipes the whole capacity, not just used digits, so mp_set need write only digit 0.
  if (a.pdigits) mpd_zero(a.pdigits, a.alloc);
}

void mp_set(mp_int& a, mp_digit d) {
  if (mp_error != 0) return;
  mp_zero(a);
  d &= MP_MASK;
  if (d == 0) return;
  if (!a.pdigits || a.alloc == 0) throw MPXNotInit("mp_set");
  a.used = 1;
  a.pdigits[0] = d;
}

void mp_set_int(mp_int& a, int32_t v) {
  if (mp_error != 0) return;
  if (v == 0) {
    mp_zero(a);
    return;
  }
  // Negated as unsigned because -v overflows for -2^31, whose magnitude 2^31 is one more than a
  // digit holds.
  uint32_t m = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  if (m <= MP_MASK) {
    mp_set(a, m);
  } else {
    // -2^31: the digits 0 and 1.
    mp_set(a, 1);
    mp_grow(a, 2);
    a.pdigits[1] = 1;
    a.pdigits[0] = 0;
    a.used = 2;
  }
  // Set last, since mp_set resets the sign.
  if (v < 0) a.sign = 1;
}

// Uses the lowest digit only: -2^31, stored as digits 0 and 1, yields 0.
int32_t mp_get_int(const mp_int& a) {
  if (mp_error != 0 || a.used <= 0) return 0;
  int32_t v = static_cast<int32_t>(a.pdigits[0]);
  return a.sign ? -v : v;
}

// One digit plus sign fits an int32_t; -2^31 takes two digits and is refused, leaving v untouched.
bool mp_is_longint(const mp_int& a, int32_t& v) {
  if (a.used == 0) {
    v = 0;
    return true;
  }
  if (a.used == 1) {
    int32_t d = static_cast<int32_t>(a.pdigits[0]);
    v = a.sign ? -d : d;
    return true;
  }
  return false;
}

void mp_copy(const mp_int& a, mp_int& b) {
  if (mp_error != 0 || &a == &b) return;
  if (a.used > b.alloc) mp_grow(b, a.used);
  mpd_copy(b.pdigits, a.pdigits, a.used);
  // Clears what b's longer old value left above the new top.
  mpd_zero(b.pdigits + a.used, b.used - a.used);
  b.used = a.used;
  b.sign = a.sign;
}

void mp_exch(mp_int& a, mp_int& b) {
  if (mp_error != 0) return;
  // Swaps the descriptors, array pointers included; no digit moves.
  mp_int t = a;
  a = b;
  b = t;
}

void mp_abs(const mp_int& a, mp_int& b) {
  if (mp_error != 0) return;
  mp_copy(a, b);
  b.sign = 0;
}

int mp_cmp_mag(const mp_int& a, const mp_int& b) {
  if (mp_error != 0) return 0;
  // Valid only for clamped numbers, whose top digit is nonzero.
  if (a.used != b.used) return a.used > b.used ? 1 : -1;
  return mpd_cmp(a.pdigits, b.pdigits, a.used);
}

int mp_cmp(const mp_int& a, const mp_int& b) {
  if (mp_error != 0) return 0;
  if (a.sign != b.sign) return a.sign ? -1 : 1;
  // Operands swap for negatives: -5 against -3 compares 3 with 5 and gives -1.
  return a.sign ? mp_cmp_mag(b, a) : mp_cmp_mag(a, b);
}

int mp_cmp_d(const mp_int& a, mp_digit d) {
  if (mp_error != 0 || a.sign) return -1;
  if (a.used > 1) return 1;
  mp_digit v = a.used == 1 ? a.pdigits[0] : 0;
  return v > d ? 1 : (v < d ? -1 : 0);
}

bool mp_is_ge(const mp_int& a, const mp_int& b) {
  // Needed because mp_cmp answers 0 on error, which would read as equal.
  if (mp_error != 0) return false;
  return mp_cmp(a, b) != -1;
}

bool mp_iseven(const mp_int& a) {
  if (mp_error != 0 || a.magic != MP_MAGIC || !a.pdigits) return false;
  return a.used == 0 || (a.pdigits[0] & 1) == 0;
}

bool mp_is1(const mp_int& a) {
  if (mp_error != 0) return false;
  return a.magic == MP_MAGIC && a.sign == 0 && a.pdigits && a.used == 1 && a.pdigits[0] == 1;
}

int32_t mp_bitsize(const mp_int& a) {
  if (mp_error != 0 || a.used <= 0) return 0;
  // Digits 0 and 1 give 31 + 1 = 32 bits.
  return DIGIT_BIT * (a.used - 1) + bitsize32(a.pdigits[a.used - 1]);
}

// Zero is handled apart because __builtin_clz is undefined for it.
int32_t bitsize32(uint32_t x) { return x == 0 ? 0 : 32 - __builtin_clz(x); }

bool is_pow2_32(int32_t x, int32_t& k) {
  // x & (x - 1) drops the lowest set bit: 40 leaves 32 and fails, 32 leaves 0 and gives k = 5.
  // Testing x <= 0 first keeps x - 1 from overflowing.
  if (x <= 0 || (x & (x - 1)) != 0) return false;
  k = __builtin_ctz(static_cast<uint32_t>(x));
  return true;
}
