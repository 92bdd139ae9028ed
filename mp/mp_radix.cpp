// Radix conversion: reading numbers from text and writing them as text in any
// radix from 2 to 36, one digit-sized chunk of text at a time.
#include "mp/mp_base.h"
#include "mp/mp_temporaries.h"

namespace {

constexpr char LOWER_DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr char UPPER_DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// ln 2 / ln r for r = 3..36 (index r - 3); radix 2 is counted in bits directly.
constexpr double LN2_OVER_LN_RADIX[34] = {
    0.6309297535714574,  0.5,                 0.43067655807339306, 0.3868528072345416,
    0.3562071871080222,  0.3333333333333333,  0.3154648767857287,  0.3010299956639812,
    0.2890648263178879,  0.27894294565112987, 0.27023815442731974, 0.26264953503719357,
    0.2559580248098155,  0.25,                0.24465054211822604, 0.23981246656813143,
    0.23540891336663824, 0.23137821315975918, 0.227670248696953,   0.22424382421757544,
    0.22106472945750374, 0.21810429198553155, 0.21533827903669653, 0.21274605355336315,
    0.21030991785715247, 0.20801459767650946, 0.20584683246043445, 0.2037950470905062,
    0.20184908658209985, 0.2,                 0.19823986317056053, 0.1965616322328226,
    0.1949590218937863,  0.1934264036172708,
};

constexpr int NO_VALUE = 255;

bool radix_in_range(uint16_t radix) { return radix >= 2 && radix <= 36; }

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The digit value of a folded character, NO_VALUE for a character that is no digit.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return NO_VALUE;
}

}  // namespace

void s_mp_read_radix(mp_int& a, const char*& p, uint16_t radix, bool sign_allowed,
                     std::string_view stopset) {
  if (mp_error != 0) return;
  if (!radix_in_range(radix)) throw MPXRange("s_mp_read_radix: radix out of range");
  mp_zero(a);
  const int32_t chunk = mp_radix_exponent[radix];
  const mp_digit weight = static_cast<mp_digit>(mp_radix_power[radix]);

  bool stops[256] = {};
  for (char c : stopset) stops[static_cast<unsigned char>(fold(c))] = true;

  // Blanks, then the first character, which may be a sign.
  char c;
  do {
    c = fold(*p);
    if (c == '\0') throw MPXBadArg("s_mp_read_radix: invalid char in str");
    ++p;
  } while (c == ' ' || c == '\t');

  mp_digit pending = 0;
  int32_t count = 0;
  bool digit_seen = false;
  bool negative = false;
  const int first = digit_value(c);
  if (first < radix) {
    pending = static_cast<mp_digit>(first);
    count = 1;
    digit_seen = true;
  } else if (c == '+' || c == '-') {
    if (!sign_allowed) throw MPXBadArg("s_mp_read_radix: invalid number syntax (sign not allowed)");
    negative = c == '-';
  } else {
    throw MPXBadArg("s_mp_read_radix: invalid number syntax");
  }

  for (;;) {
    c = fold(*p);
    if (c == '\0' || stops[static_cast<unsigned char>(c)]) break;
    ++p;
    const int v = digit_value(c);
    if (v >= radix) throw MPXBadArg("s_mp_read_radix: invalid char in str");
    pending = pending * radix + static_cast<mp_digit>(v);
    ++count;
    digit_seen = true;
    if (count == chunk) {
      mp_mul_d(a, weight, a);
      mp_add_d(a, pending, a);
      if (mp_error != 0) return;
      pending = 0;
      count = 0;
    }
  }
  if (!digit_seen) throw MPXBadArg("s_mp_read_radix: invalid number syntax");

  if (count > 0) {
    mp_digit scale = 1;
    for (int32_t i = 0; i < count; ++i) scale *= radix;
    mp_mul_d(a, scale, a);
    mp_add_d(a, pending, a);
    if (mp_error != 0) return;
  }
  if (negative && a.used > 0) a.sign = 1;
}

void mp_read_radix(mp_int& a, const char* text, uint16_t radix) {
  const char* p = text ? text : "";
  s_mp_read_radix(a, p, radix, true, std::string_view("", 1));
}

void mp_read_radix_astr(mp_int& a, const std::string& s, uint16_t radix) {
  mp_read_radix(a, s.c_str(), radix);
}

void mp_read_decimal(mp_int& a, const std::string& s) { mp_read_radix_astr(a, s, 10); }

int32_t mp_radix_size(const mp_int& a, uint16_t radix) {
  if (mp_error != 0) return 0;
  if (!radix_in_range(radix)) throw MPXRange("mp_radix_size: radix out of range");
  const int32_t prefix = (a.sign != 0 || mp_show_plus) ? 2 : 1;
  const int32_t bits = mp_bitsize(a);
  if (radix == 2) return prefix + bits;
  return prefix + static_cast<int32_t>(bits * LN2_OVER_LN_RADIX[radix - 3]) + 1;
}

void s_mp_toradix_n(const mp_int& a, uint16_t radix, bool plus, char*& str, int32_t& maxlen) {
  if (mp_error != 0) return;
  const int32_t need = (a.sign != 0 || plus) ? 3 : 2;
  if (!radix_in_range(radix) || maxlen < need)
    throw MPXRange("s_mp_toradix_n: radix out of range or maxlen too small");

  if (a.used == 0) {
    if (plus) *str++ = '+';
    *str++ = '0';
    *str = '\0';
    return;
  }

  mp_temporaries<1> temps;
  mp_int& t = temps.v[0];
  mp_init(t);
  mp_abs(a, t);
  if (a.sign != 0 || plus) {
    *str++ = a.sign != 0 ? '-' : '+';
    --maxlen;
  }
  const char* const alphabet = mp_uppercase ? UPPER_DIGITS : LOWER_DIGITS;
  const int32_t chunk = mp_radix_exponent[radix];
  const int32_t weight = mp_radix_power[radix];
  int32_t shift = 0;
  const bool pow2 = is_pow2_32(weight, shift);

  // Chunks from the least significant end; inner chunks keep their leading zeros.
  char* const first = str;
  int32_t written = 0;
  while (t.used > 0 && maxlen > 1 && mp_error == 0) {
    mp_digit d;
    if (pow2) {
      d = t.pdigits[0] & static_cast<mp_digit>(weight - 1);
      mp_shr(t, shift, t);
    } else {
      s_mp_div_d(t, static_cast<mp_digit>(weight), &t, d);
    }
    const bool last = t.used == 0;
    for (int32_t i = 0; i < chunk; ++i) {
      *str++ = alphabet[d % radix];
      d /= radix;
      ++written;
      --maxlen;
      if ((last && d == 0) || maxlen <= 1) break;
    }
  }
  s_mp_reverse(first, written);
  *str = '\0';
}

void s_mp_radix_astr(const mp_int& a, uint16_t radix, bool plus, std::string& s) {
  s.clear();
  const int32_t size = mp_radix_size(a, radix) + 16;
  if (mp_error != 0) return;
  if (a.used == 0) {
    s = plus ? "+0" : "0";
    return;
  }
  int32_t shift;
  const bool chunked = size <= 65000 && (is_pow2_32(mp_radix_power[radix], shift) || size < 80 ||
                                         5 * mp_radix_exponent[radix] >= a.used);
  if (!chunked) {
    s_mp_radix_astr_dc(a, radix, plus, s, size);
    return;
  }
  s.assign(static_cast<size_t>(size), '\0');
  char* p = s.data();
  int32_t maxlen = size;
  s_mp_toradix_n(a, radix, plus, p, maxlen);
  if (mp_error != 0) return;
  s.resize(static_cast<size_t>(p - s.data()));
}

void mp_radix_astr(const mp_int& a, uint16_t radix, std::string& s) {
  s_mp_radix_astr(a, radix, mp_show_plus, s);
}

void mp_decimal(const mp_int& a, std::string& s) { mp_radix_astr(a, 10, s); }

void s_mp_reverse(char* buffer, int32_t n) {
  for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
    const char c = buffer[i];
    buffer[i] = buffer[j];
    buffer[j] = c;
  }
}
