// Divide-and-conquer radix output for long numbers: split the number by the
// largest power radix^(2^n) not above its square root, write quotient and
// remainder as blocks of fixed width, and recurse down to two-digit leaves.
#include "mp/mp_base.h"
#include "mp/mp_temporaries.h"

namespace {

constexpr int32_t MAX_LEVEL = 32;

// The working state of one conversion.
struct DcState {
  std::string& s;
  size_t pos;               // index of the next character to write
  const char* alphabet;
  mp_digit radix;
  mp_digit radix2;          // radix^2, the bound of a leaf block
  const mp_int* powers;     // powers[m] = radix^(2^m)
  bool started;             // a non-zero digit has been written
};

void put(DcState& st, char c) { st.s[st.pos++] = c; }

void dc_pad(DcState& st, int32_t count) {
  for (int32_t i = 0; i < count; ++i) put(st, '0');
}

// A leaf digit: nothing before the first non-zero digit, then every digit.
void put_digit(DcState& st, mp_digit d) {
  if (d == 0 && !st.started) return;
  st.started = true;
  put(st, st.alphabet[d]);
}

// Writes block x of level m (x < radix^(2^(m+1))) in 2^(m+1) digits once started.
void dc_convert(DcState& st, const mp_int& x, int32_t m) {
  if (mp_error != 0) return;
  if (m == 0) {
    int32_t v = 0;
    if (!mp_is_longint(x, v) || v < 0 || static_cast<mp_digit>(v) >= st.radix2)
      throw MPXRange("s_mp_radix_astr: internal error");
    put_digit(st, static_cast<mp_digit>(v) / st.radix);
    put_digit(st, static_cast<mp_digit>(v) % st.radix);
    return;
  }
  mp_temporaries<2> temps;
  auto& [q, r] = temps.v;
  mp_init2(q, r);
  if (mp_error != 0) return;
  s_mp_divrem(x, st.powers[m], &q, &r);
  const int32_t half = int32_t{1} << m;
  if (q.used > 0)
    dc_convert(st, q, m - 1);
  else if (st.started)
    dc_pad(st, half);
  mp_clear(q);
  if (r.used > 0)
    dc_convert(st, r, m - 1);
  else if (st.started)
    dc_pad(st, half);
}

}  // namespace

void s_mp_radix_astr_dc(const mp_int& a, uint16_t radix, bool plus, std::string& s, int32_t size) {
  mp_temporaries<MAX_LEVEL + 1> power_table;
  std::array<mp_int, MAX_LEVEL + 1>& powers = power_table.v;
  mp_init_multi(powers);
  if (mp_error != 0) return;
  mp_temporaries<1> temps;
  mp_int& t = temps.v[0];
  mp_init(t);
  if (mp_error != 0) return;
  mp_abs(a, t);
  if (mp_error != 0) return;

  s.assign(static_cast<size_t>(size), '\0');
  DcState st{s, 0, mp_uppercase ? "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                : "0123456789abcdefghijklmnopqrstuvwxyz",
             radix, static_cast<mp_digit>(radix) * radix, powers.data(), false};
  if (a.sign != 0)
    put(st, '-');
  else if (plus)
    put(st, '+');

  // Top level n: the first whose power has more than (bits + 1) / 2 bits, so that
  // t < 2^bits <= powers[n]^2.
  const int32_t bits = mp_bitsize(t);
  mp_set(powers[0], radix);
  int32_t n = 0;
  for (int32_t k = 1; k <= MAX_LEVEL; ++k) {
    if (2 * mp_bitsize(powers[k - 1]) > bits + 1) break;
    mp_sqr(powers[k - 1], powers[k]);
    if (mp_error != 0) break;
    n = k;
  }
  dc_convert(st, t, n);

  if (mp_error != 0)
    s.clear();
  else
    s.resize(st.pos);
}
