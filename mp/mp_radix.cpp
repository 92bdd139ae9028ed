// Radix conversion: reading numbers from text and writing them as text in any
// radix from 2 to 36, one digit-sized chunk of text at a time.
#include <array>

#include "mp/internal/digits.h"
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
constexpr int END_OF_NUMBER = 254;

bool radix_in_range(uint16_t radix) { return radix >= 2 && radix <= 36; }

constexpr char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The digit value of a folded character, NO_VALUE for a character that is no digit.
constexpr int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return NO_VALUE;
}

// The digit value of every character, in either letter case; NO_VALUE for the others.
constexpr std::array<uint8_t, 256> DIGIT_VALUES = [] {
  std::array<uint8_t, 256> values{};
  for (int c = 0; c < 256; ++c) values[c] = static_cast<uint8_t>(digit_value(fold(static_cast<char>(c))));
  return values;
}();

// What each character means to the reader after the first: its digit value,
// END_OF_NUMBER for the NUL and the stop characters (compared after folding, so
// both cases of a stop letter), NO_VALUE for the others.
std::array<uint8_t, 256> character_classes(std::string_view stopset) {
  std::array<uint8_t, 256> classes = DIGIT_VALUES;
  classes[0] = END_OF_NUMBER;
  for (char c : stopset) {
    const char folded = fold(c);
    classes[static_cast<unsigned char>(folded)] = END_OF_NUMBER;
    if (folded >= 'A' && folded <= 'Z') classes[static_cast<unsigned char>(folded - 'A' + 'a')] = END_OF_NUMBER;
  }
  return classes;
}

// a := a * factor + addend for a non-negative a, factor < 2^62 and addend < factor,
// in one pass over a's digits taken in pairs as 62-bit words (a quarter of the
// products that single digits need). The caller leaves room for two more digits.
void mul_add_words(mp_int& a, uint64_t factor, uint64_t addend) {
  using u128 = unsigned __int128;
  constexpr uint64_t WORD_MASK = (uint64_t{1} << (2 * DIGIT_BIT)) - 1;
  mp_digit* d = a.pdigits;
  const int32_t used = a.used;
  // Each word's product splits into a low and a high 62-bit part; the sum of the
  // low part, the previous high part and a one-bit carry is below 2^63, so the
  // only step that waits for the one before is adding that bit. For an odd count
  // the last word's upper digit is d[used], which is zero.
  uint64_t high = addend;
  uint64_t bit = 0;
  int32_t i = 0;
  for (; i < used; i += 2) {
    const uint64_t word = d[i] | (static_cast<uint64_t>(d[i + 1]) << DIGIT_BIT);
    const u128 product = static_cast<u128>(word) * factor;
    const uint64_t sum = ((static_cast<uint64_t>(product) & WORD_MASK) + high) + bit;
    d[i] = static_cast<mp_digit>(sum) & MP_MASK;
    d[i + 1] = static_cast<mp_digit>(sum >> DIGIT_BIT) & MP_MASK;
    bit = sum >> (2 * DIGIT_BIT);
    high = static_cast<uint64_t>(product >> (2 * DIGIT_BIT));
  }
  const uint64_t top = high + bit;  // below factor
  d[i] = static_cast<mp_digit>(top) & MP_MASK;
  d[i + 1] = static_cast<mp_digit>(top >> DIGIT_BIT) & MP_MASK;
  a.used = i + 2;
  mp_clamp(a);
}

// The reader's growing value: a := a * weight + chunk per complete chunk of text.
// Where a zero a or a full array would make mp_mul_d and mp_add_d allocate, those
// two calls do the work, so that the array grows exactly as with them (same
// allocations, same messages); otherwise one pass.
void fold_chunk(mp_int& a, mp_digit weight, mp_digit chunk) {
  if (a.used == 0 || a.alloc < a.used + 3) {
    mp_mul_d(a, weight, a);
    mp_add_d(a, chunk, a);
  } else {
    mul_add_words(a, weight, chunk);
  }
}

// Two complete chunks, first then second: a := (a * weight + first) * weight +
// second, as one pass with the factor weight^2 where no allocation can be needed.
void fold_two_chunks(mp_int& a, mp_digit weight, mp_digit first, mp_digit second) {
  if (a.used == 0 || a.alloc < a.used + 3) {
    fold_chunk(a, weight, first);
    fold_chunk(a, weight, second);
  } else {
    mul_add_words(a, uint64_t{weight} * weight, uint64_t{first} * weight + second);
  }
}

}  // namespace

void s_mp_read_radix(mp_int& a, const char*& p, uint16_t radix, bool sign_allowed,
                     std::string_view stopset) {
  if (mp_error != 0) return;
  if (!radix_in_range(radix)) throw MPXRange("s_mp_read_radix: radix out of range");
  mp_zero(a);
  const int32_t chunk = mp_radix_exponent[radix];
  const mp_digit weight = static_cast<mp_digit>(mp_radix_power[radix]);

  const std::array<uint8_t, 256> classes = character_classes(stopset);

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

  // Complete chunks enter a in pairs; `held` keeps the first chunk of a pair until
  // the second is complete, and enters a alone before an error or at the end, so
  // that a always ends up holding every complete chunk read.
  mp_digit held = 0;
  bool holding = false;
  const auto fold_held = [&] {
    if (holding) fold_chunk(a, weight, held);
    holding = false;
  };
  for (;;) {
    const uint8_t v = classes[static_cast<unsigned char>(*p)];
    if (v == END_OF_NUMBER) break;
    ++p;
    if (v >= radix) {
      fold_held();
      throw MPXBadArg("s_mp_read_radix: invalid char in str");
    }
    pending = pending * radix + static_cast<mp_digit>(v);
    ++count;
    digit_seen = true;
    if (count == chunk) {
      if (holding)
        fold_two_chunks(a, weight, held, pending);
      else
        held = pending;
      holding = !holding;
      pending = 0;
      count = 0;
    }
  }
  fold_held();
  if (!digit_seen) throw MPXBadArg("s_mp_read_radix: invalid number syntax");

  if (count > 0) {
    mp_digit scale = 1;
    for (int32_t i = 0; i < count; ++i) scale *= radix;
    fold_chunk(a, scale, pending);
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
  const mpd_divider by_weight(static_cast<mp_digit>(weight));
  const mpd_divider by_radix(radix);

  // Chunks from the least significant end; inner chunks keep their leading zeros.
  char* const first = str;
  int32_t written = 0;
  while (t.used > 0 && maxlen > 1) {
    mp_digit d;
    if (pow2) {
      d = t.pdigits[0] & static_cast<mp_digit>(weight - 1);
      mp_shr(t, shift, t);
    } else {
      d = mpd_divrem_1(t.pdigits, t.pdigits, t.used, by_weight);
      mp_clamp(t);
    }
    const bool last = t.used == 0;
    for (int32_t i = 0; i < chunk; ++i) {
      *str++ = alphabet[by_radix.divide(d, d)];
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
