#include "numth/fermat_words.h"

#include <cstdint>
#include <utility>


namespace {

using u64 = uint64_t;
using u128 = unsigned __int128;

constexpr int MAX_WORDS = FERMAT_WORDS_MAX_BITS / 64;

// Arithmetic modulo an odd q of exactly N 64-bit words (top word nonzero), with
// R = 2^(64N). Every value is kept below q.
template <int N>
struct Modulus {
  u64 q[N];
  u64 q_inv;  // -q^-1 mod 2^64

  explicit Modulus(const u64* words) {
    for (int i = 0; i < N; ++i) q[i] = words[i];
    u64 inv = q[0];  // correct to 3 bits for odd q; each step doubles the bits
    for (int i = 0; i < 5; ++i) inv *= 2 - q[0] * inv;
    q_inv = 0 - inv;
  }

  // x := x - q when x (with `carry` as its bit 64N) is at least q.
  void reduce_once(u64* x, u64 carry) const {
    bool at_least = carry != 0;
    if (!at_least) {
      at_least = true;  // equal counts as at least
      for (int i = N - 1; i >= 0; --i) {
        if (x[i] != q[i]) {
          at_least = x[i] > q[i];
          break;
        }
      }
    }
    if (!at_least) return;
    u64 borrow = 0;
    for (int i = 0; i < N; ++i) {
      const u128 d = static_cast<u128>(x[i]) - q[i] - borrow;
      x[i] = static_cast<u64>(d);
      borrow = static_cast<u64>(d >> 64) & 1;
    }
  }

  // x := 2x mod q.
  void twice(u64* x) const {
    const u64 carry = x[N - 1] >> 63;
    for (int i = N - 1; i > 0; --i) x[i] = (x[i] << 1) | (x[i - 1] >> 63);
    x[0] <<= 1;
    reduce_once(x, carry);
  }

  // x := x * y / R mod q (coarsely integrated Montgomery multiplication); x and y
  // may be the same array.
  void multiply(u64* x, const u64* y) const {
    u64 t[N + 2] = {};
    for (int i = 0; i < N; ++i) {
      u64 carry = 0;
      for (int j = 0; j < N; ++j) {
        const u128 s = static_cast<u128>(x[j]) * y[i] + t[j] + carry;
        t[j] = static_cast<u64>(s);
        carry = static_cast<u64>(s >> 64);
      }
      u128 s = static_cast<u128>(t[N]) + carry;
      t[N] = static_cast<u64>(s);
      t[N + 1] = static_cast<u64>(s >> 64);

      const u64 m = t[0] * q_inv;
      s = static_cast<u128>(m) * q[0] + t[0];
      carry = static_cast<u64>(s >> 64);
      for (int j = 1; j < N; ++j) {
        s = static_cast<u128>(m) * q[j] + t[j] + carry;
        t[j - 1] = static_cast<u64>(s);
        carry = static_cast<u64>(s >> 64);
      }
      s = static_cast<u128>(t[N]) + carry;
      t[N - 1] = static_cast<u64>(s);
      t[N] = t[N + 1] + static_cast<u64>(s >> 64);
    }
    reduce_once(t, t[N]);
    for (int i = 0; i < N; ++i) x[i] = t[i];
  }

  // x := x^2 / R mod q: the square (each cross product once, then doubled, then
  // the squares of the words), followed by a Montgomery reduction.
  void square(u64* x) const {
    u64 t[2 * N] = {};
    for (int i = 0; i < N - 1; ++i) {
      u64 carry = 0;
      for (int j = i + 1; j < N; ++j) {
        const u128 s = static_cast<u128>(x[i]) * x[j] + t[i + j] + carry;
        t[i + j] = static_cast<u64>(s);
        carry = static_cast<u64>(s >> 64);
      }
      t[i + N] = carry;
    }
    t[2 * N - 1] = t[2 * N - 2] >> 63;
    for (int i = 2 * N - 2; i > 0; --i) t[i] = (t[i] << 1) | (t[i - 1] >> 63);
    t[0] <<= 1;
    u64 carry = 0;
    for (int i = 0; i < N; ++i) {
      u128 s = static_cast<u128>(x[i]) * x[i] + t[2 * i] + carry;
      t[2 * i] = static_cast<u64>(s);
      s = static_cast<u128>(t[2 * i + 1]) + static_cast<u64>(s >> 64);
      t[2 * i + 1] = static_cast<u64>(s);
      carry = static_cast<u64>(s >> 64);
    }

    u64 top = 0;  // bit 128N of the sum being reduced
    for (int i = 0; i < N; ++i) {
      const u64 m = t[i] * q_inv;
      u64 c = 0;
      for (int j = 0; j < N; ++j) {
        const u128 s = static_cast<u128>(m) * q[j] + t[i + j] + c;
        t[i + j] = static_cast<u64>(s);
        c = static_cast<u64>(s >> 64);
      }
      const u128 s = static_cast<u128>(t[i + N]) + c + top;
      t[i + N] = static_cast<u64>(s);
      top = static_cast<u64>(s >> 64);
    }
    reduce_once(t + N, top);
    for (int i = 0; i < N; ++i) x[i] = t[i + N];
  }
};

// 2^(q-1) mod q == 1 for an odd q >= 3 of exactly N words.
template <int N>
bool fermat2(const u64* words, int32_t bits) {
  const Modulus<N> m(words);
  // x := 2R mod q, the Montgomery form of 2, by doubling 1 (64N + 1) times.
  u64 x[N] = {1};
  for (int i = 0; i <= 64 * N; ++i) m.twice(x);
  // The exponent q - 1 differs from q only in bit 0 (q is odd); its top bit is
  // taken care of by starting from 2.
  for (int32_t i = bits - 2; i >= 0; --i) {
    m.square(x);
    const bool bit = i == 0 ? false : (words[i / 64] >> (i % 64)) & 1;
    if (bit) m.twice(x);
  }
  const u64 one[N] = {1};
  m.multiply(x, one);  // out of Montgomery form
  if (x[0] != 1) return false;
  for (int i = 1; i < N; ++i) {
    if (x[i] != 0) return false;
  }
  return true;
}

// Runs fermat2 for the word count of the number, one instantiation per count.
template <int... Ns>
bool dispatch(int words, const u64* w, int32_t bits, std::integer_sequence<int, Ns...>) {
  bool result = false;
  static_cast<void>(((words == Ns + 1 ? (result = fermat2<Ns + 1>(w, bits), true) : false) || ...));
  return result;
}

}  // namespace

bool fermat2_words(const mp_int& q) {
  int32_t bits = 0;
  if (q.used > 0) bits = DIGIT_BIT * (q.used - 1) + (32 - __builtin_clz(q.pdigits[q.used - 1]));
  u64 words[MAX_WORDS + 1] = {};
  int32_t at = 0;  // bit position of the next 31-bit digit
  for (int32_t i = 0; i < q.used; ++i, at += DIGIT_BIT) {
    const u64 d = q.pdigits[i];
    words[at / 64] |= d << (at % 64);
    if (at % 64 > 64 - DIGIT_BIT) words[at / 64 + 1] |= d >> (64 - at % 64);
  }
  return dispatch((bits + 63) / 64, words, bits, std::make_integer_sequence<int, MAX_WORDS>());
}
