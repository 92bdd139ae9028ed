// The Montgomery steps of long moduli on 52-bit digits: the square, the product
// that finds the reduction's digits q and the product q m, each by Karatsuba over
// school-book pieces in AVX-512 lanes (IFMA). Every product comes back normalised
// to 52-bit digits, so that no lane bound limits the length of the modulus.
#include <algorithm>

#include "mp/internal/ifma_lanes.h"
#include "mp/internal/vector_columns.h"
#include "mp/mp_tuning.h"
#include "mp/mp_types.h"

namespace {

constexpr mp_word MASK = (mp_word{1} << MPV_IFMA_BITS) - 1;

int32_t round_up_to_block(int32_t n) { return (n + MPV_BLOCK - 1) / MPV_BLOCK * MPV_BLOCK; }

// Whether a product of n digits is split, and the length of its low half.
bool splits(int32_t n) {
  return n > std::clamp(mp_fermat_karatsuba_piece, 2 * MPV_BLOCK, MPV_KARATSUBA_PIECE_MAX);
}
int32_t low_half(int32_t n) { return round_up_to_block((n + 1) / 2); }

// Digits of scratch for a product of n digits: the two differences, their product
// and the middle term at this level, and the scratch of the level below.
int64_t product_scratch(int32_t n) {
  if (!splits(n)) return 0;
  const int32_t h = low_half(n);
  return 6 * int64_t{h} + 1 + product_scratch(h);
}

#if defined(__x86_64__) && defined(__GNUC__)

using namespace ifma_lanes;

// r[0 .. 2n) := a^2 (square) or a b, normalised; a and b of n digits, n a multiple
// of MPV_BLOCK and at most MPV_KARATSUBA_PIECE_MAX. The operands are copied between
// zero digits first, as the lanes read beyond their ends.
template <bool square>
__attribute__((target("avx512f,avx512ifma"))) void school_book_piece(mp_word* r, const mp_word* a,
                                                                     const mp_word* b, int32_t n) {
  alignas(64) mp_word padded_a[MPV_KARATSUBA_PIECE_MAX + 2 * MPV_PAD];
  alignas(64) mp_word padded_b[square ? 1 : MPV_KARATSUBA_PIECE_MAX + 2 * MPV_PAD];
  const auto pad = [n](mp_word* padded, const mp_word* v) {
    std::fill_n(padded, MPV_PAD, 0);
    std::copy_n(v, n, padded + MPV_PAD);
    std::fill_n(padded + MPV_PAD + n, MPV_PAD, 0);
    return padded + MPV_PAD;
  };
  const mp_word* const x = pad(padded_a, a);
  const mp_word* const y = square ? x : pad(padded_b, b);
  alignas(64) mp_word lows[MPV_BLOCK];
  alignas(64) mp_word highs[MPV_BLOCK];
  mp_word carry = 0;
  mp_word high_below = 0;  // the high halves of the column before
  for (int32_t k = 0; k < 2 * n; k += MPV_BLOCK) {
    __m512i lo = _mm512_setzero_si512(), hi = _mm512_setzero_si512();
    if (square)
      add_square_columns(lo, hi, x, n, k);
    else
      scan(lo, hi, x, y, k, std::max(0, k - n + 1), std::min(n, k + MPV_BLOCK));
    _mm512_store_si512(lows, lo);
    _mm512_store_si512(highs, hi);
#pragma GCC unroll 8
    for (int l = 0; l < MPV_BLOCK; ++l) {
      // Each sum holds at most 2n + 2 halves below 2^52 and a carry: below 2^64.
      const mp_word s = carry + lows[l] + high_below;
      high_below = highs[l];
      r[k + l] = s & MASK;
      carry = s >> MPV_IFMA_BITS;
    }
  }
}

#endif

// The piece beneath the splits: r[0 .. 2n) := a^2 (b null) or a b.
void school_book(mp_word* r, const mp_word* a, const mp_word* b, int32_t n) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (b == nullptr)
    school_book_piece<true>(r, a, a, n);
  else
    school_book_piece<false>(r, a, b, n);
#else
  static_cast<void>(r), static_cast<void>(a), static_cast<void>(b), static_cast<void>(n);
  MP_ASSERT(false, "the IFMA squares need an x86-64 processor");
#endif
}

// d := |a - b| for a of h digits and b of l <= h; whether b > a.
bool difference(mp_word* d, const mp_word* a, int32_t h, const mp_word* b, int32_t l) {
  int32_t top = h - 1;
  while (top >= 0 && a[top] == (top < l ? b[top] : 0)) --top;
  const bool b_larger = top >= 0 && a[top] < (top < l ? b[top] : 0);
  int64_t borrow = 0;
  for (int32_t i = 0; i < h; ++i) {
    const auto ai = static_cast<int64_t>(a[i]);
    const auto bi = static_cast<int64_t>(i < l ? b[i] : 0);
    const int64_t v = (b_larger ? bi - ai : ai - bi) + borrow;
    d[i] = static_cast<mp_word>(v) & MASK;
    borrow = v >> MPV_IFMA_BITS;
  }
  return b_larger;
}

// r[0 .. 2n) := a^2 (b null) or a b, normalised; a and b of n digits (a multiple of
// MPV_BLOCK). Karatsuba with differences: the middle term a0 b1 + a1 b0 is
// a0 b0 + a1 b1 - (a0 - a1)(b0 - b1). r is apart from a and b.
void product(mp_word* r, const mp_word* a, const mp_word* b, int32_t n, mp_word* scratch) {
  if (!splits(n)) return school_book(r, a, b, n);
  const int32_t h = low_half(n);
  const int32_t l = n - h;
  mp_word* const da = scratch;
  mp_word* const db = da + h;
  mp_word* const p = db + h;
  mp_word* const middle = p + 2 * h;
  mp_word* const next = middle + 2 * h + 1;
  bool add_p = false;  // (a0 - a1)(b0 - b1) < 0
  if (b == nullptr) {
    difference(da, a, h, a + h, l);
  } else {
    add_p = difference(da, a, h, a + h, l) != difference(db, b, h, b + h, l);
  }
  product(r, a, b, h, next);
  product(r + 2 * h, a + h, b == nullptr ? nullptr : b + h, l, next);
  product(p, da, b == nullptr ? nullptr : db, h, next);
  int64_t carry = 0;
  for (int32_t i = 0; i < 2 * h; ++i) {
    const int64_t pi = static_cast<int64_t>(p[i]);
    const int64_t v = static_cast<int64_t>(r[i]) + static_cast<int64_t>(i < 2 * l ? r[2 * h + i] : 0) +
                      (add_p ? pi : -pi) + carry;
    middle[i] = static_cast<mp_word>(v) & MASK;
    carry = v >> MPV_IFMA_BITS;
  }
  middle[2 * h] = static_cast<mp_word>(carry);  // the middle term is not negative
  mp_word up = 0;
  for (int32_t i = 0; h + i < 2 * n && (i <= 2 * h || up != 0); ++i) {
    const mp_word s = r[h + i] + (i <= 2 * h ? middle[i] : 0) + up;
    r[h + i] = s & MASK;
    up = s >> MPV_IFMA_BITS;
  }
}

}  // namespace

int64_t mpv_ifma_karatsuba_scratch(int32_t d) { return 5 * int64_t{d} + product_scratch(d); }

void mpv_ifma_karatsuba_columns(bool square, mp_word* y, const mp_word* x, const mp_word* m,
                                const mp_word* mneg, int32_t d, mp_word* scratch) {
  mp_word* const t = scratch;     // x^2 or x
  mp_word* const u = t + 2 * d;   // t mod R times -m^-1, then q m
  mp_word* const q = u + 2 * d;   // (t mod R) (-m^-1) mod R
  mp_word* const next = q + d;
  if (square) {
    product(t, x, nullptr, d, next);
  } else {
    std::copy_n(x, d, t);
    std::fill_n(t + d, d, 0);
  }
  product(u, t, mneg, d, next);
  std::copy_n(u, d, q);
  product(u, q, m, d, next);
  // t + q m is a multiple of R: its low half is zero, with a carry out unless t mod
  // R (and with it q) is zero.
  mp_word up = std::any_of(t, t + d, [](mp_word v) { return v != 0; }) ? 1 : 0;
  for (int32_t i = 0; i < d; ++i) {
    const mp_word s = t[d + i] + u[d + i] + up;
    y[i] = s & MASK;
    up = s >> MPV_IFMA_BITS;
  }
}

void mpv_negative_inverse(mp_word* mneg, const mp_word* m, int32_t d, int32_t w, mp_word k0, mp_word* acc) {
  // acc = 1 + m (the digits found so far), mod 2^(w d); each digit clears the next.
  const mp_word mask = (mp_word{1} << w) - 1;
  std::fill_n(acc, d, 0);
  acc[0] = 1;
  for (int32_t i = 0; i < d; ++i) {
    const mp_word qi = (acc[i] * k0) & mask;
    mneg[i] = qi;
    unsigned __int128 carry = 0;
    for (int32_t j = i; j < d; ++j) {
      carry += static_cast<unsigned __int128>(qi) * m[j - i] + acc[j];
      acc[j] = static_cast<mp_word>(carry) & mask;
      carry >>= w;
    }
  }
}

mpv_layout mpv_ifma_karatsuba_layout(int64_t bits) {
  const int64_t d = round_up_to_block(static_cast<int32_t>((bits + 4 + MPV_IFMA_BITS - 1) / MPV_IFMA_BITS));
  return {MPV_IFMA_BITS, static_cast<int32_t>(d)};
}
