// Internal to the library, not installed: the loops on 31-bit digits under the
// routines on numbers. An operand is a pointer to its digits, least significant
// first, and a length; each digit is below 2^31. The routines return their carry or
// borrow and never allocate: what scratch they need the caller passes in.
//
// Unless a routine says otherwise: lengths may be 0 (an empty operand is zero and
// the routine returns 0), and r may be the same array as an operand, starting at
// the same digit, but may not overlap it in any other way.
#pragma once

#include <cstdint>

#include "mp/mp_types.h"

// ---- Moves and comparison ----

// Length of a[0 .. n) without its leading zero digits.
inline int32_t mpd_normalized(const mp_digit* a, int32_t n) {
  while (n > 0 && a[n - 1] == 0) --n;
  return n;
}
void mpd_zero(mp_digit* r, int32_t n);
// r := a; r and a may overlap in any way.
void mpd_copy(mp_digit* r, const mp_digit* a, int32_t n);
// Compares a and b of n digits each: -1, 0 or 1.
int mpd_cmp(const mp_digit* a, const mp_digit* b, int32_t n);

// ---- Addition and subtraction ----

// r := a + b (n digits each); returns the carry (0 or 1).
mp_digit mpd_add_n(mp_digit* r, const mp_digit* a, const mp_digit* b, int32_t n);
// r[0 .. an) := a + b for an >= bn; returns the carry out of digit an - 1.
mp_digit mpd_add(mp_digit* r, const mp_digit* a, int32_t an, const mp_digit* b, int32_t bn);
// r := a + c for one digit c; returns the carry. When r is a, the loop stops as
// soon as the carry is 0; otherwise the rest of a is copied.
mp_digit mpd_add_1(mp_digit* r, const mp_digit* a, int32_t n, mp_digit c);
// r := a - b (n digits each); returns the borrow (0 or 1).
mp_digit mpd_sub_n(mp_digit* r, const mp_digit* a, const mp_digit* b, int32_t n);
// r[0 .. an) := a - b for an >= bn; returns the borrow out of digit an - 1.
mp_digit mpd_sub(mp_digit* r, const mp_digit* a, int32_t an, const mp_digit* b, int32_t bn);
// r := a - c for one digit c; returns the borrow, stopping early like mpd_add_1.
mp_digit mpd_sub_1(mp_digit* r, const mp_digit* a, int32_t n, mp_digit c);

// ---- Products with one digit ----

// r := a * b; returns the high digit (the carry into r[n]).
mp_digit mpd_mul_1(mp_digit* r, const mp_digit* a, int32_t n, mp_digit b);
// r := r + a * b (r and a apart or the same); returns the carry into r[n], a digit.
mp_digit mpd_addmul_1(mp_digit* r, const mp_digit* a, int32_t n, mp_digit b);
// r := r - a * b (r and a apart or the same); returns the borrow out of r[n - 1],
// which is at most b: r - a * b = r[0 .. n) - borrow * 2^(31 n).
mp_digit mpd_submul_1(mp_digit* r, const mp_digit* a, int32_t n, mp_digit b);

// ---- Shifts by bits ----

// r := a * 2^s for 0 <= s <= 30; returns the bits shifted out at the top (below
// 2^s). r may also lie above a (digits are moved from the top down).
mp_digit mpd_lshift(mp_digit* r, const mp_digit* a, int32_t n, int s);
// r := a div 2^s for 0 <= s <= 30; returns the bits shifted out at the bottom
// (a mod 2^s). r may also lie below a (digits are moved from the bottom up).
mp_digit mpd_rshift(mp_digit* r, const mp_digit* a, int32_t n, int s);

// ---- Division by one digit ----

// Division by a fixed d (1 <= d < 2^32) through multiplications instead of one
// hardware division per step. inv = floor((2^64 - 1) / d) underestimates 2^64 / d
// by less than one, so the quotient estimate floor(x * inv / 2^64) is short by at
// most one for x < 2^63 and by at most two for any 64-bit x.
class mpd_divider {
 public:
  explicit mpd_divider(uint32_t d) : d_(d), inv_(UINT64_MAX / d) {}
  uint32_t divisor() const { return static_cast<uint32_t>(d_); }
  // q := x div d, returns x mod d; requires x < d * 2^31, so that q fits a digit.
  mp_digit divide(uint64_t x, mp_digit& q) const {
    uint64_t quotient = estimate(x);
    uint64_t r = x - quotient * d_;
    if (r >= d_) {
      r -= d_;
      ++quotient;
    }
    q = static_cast<mp_digit>(quotient);
    return static_cast<mp_digit>(r);
  }
  // q := x div d, returns x mod d, for any 64-bit x.
  uint64_t divide_word(uint64_t x, uint64_t& q) const {
    q = estimate(x);
    uint64_t r = x - q * d_;
    for (int i = 0; i < 2; ++i) {  // the estimate is short by at most two
      const bool over = r >= d_;
      q += over;
      r -= over ? d_ : 0;
    }
    return r;
  }
  // x mod d for any 64-bit x.
  uint64_t remainder(uint64_t x) const {
    uint64_t r = reduce(x);
    r = r >= d_ ? r - d_ : r;
    return r >= d_ ? r - d_ : r;
  }
  // A number below 3 d congruent to x modulo d, for any 64-bit x: the remainder
  // without its last corrections.
  uint64_t reduce(uint64_t x) const { return x - estimate(x) * d_; }

 private:
  uint64_t estimate(uint64_t x) const {
    return static_cast<uint64_t>((static_cast<unsigned __int128>(x) * inv_) >> 64);
  }
  uint64_t d_;
  uint64_t inv_;
};

// q := a div d (n digits, q may be a); returns a mod d.
mp_digit mpd_divrem_1(mp_digit* q, const mp_digit* a, int32_t n, const mpd_divider& d);
// a mod d, for 2 <= d < 2^31.
mp_digit mpd_mod_1(const mp_digit* a, int32_t n, const mpd_divider& d);
