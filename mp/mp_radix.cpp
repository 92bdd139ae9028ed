// Radix conversion: reading numbers from text and writing them as text in any
// radix from 2 to 36. The reader checks the text first and then forms the value on
// 64-bit words (mp/internal/text_words.cpp); the writer splits the digits off the
// number one word-sized chunk at a time, or for long numbers by divide and conquer
// (mp_radix_dc.cpp).
#include <array>
#include <cstring>

#include "mp/internal/radix_dc.h"
#include "mp/internal/text_words.h"
#include "mp/mp_base.h"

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
constexpr std::array<uint8_t, 256> NUL_ENDS = [] {
  std::array<uint8_t, 256> classes = DIGIT_VALUES;
  classes[0] = END_OF_NUMBER;
  return classes;
}();

// The classes of a stop set; `own` holds them unless the set is the NUL alone.
const uint8_t* character_classes(std::string_view stopset, std::array<uint8_t, 256>& own) {
  if (stopset.find_first_not_of('\0') == std::string_view::npos) return NUL_ENDS.data();
  own = NUL_ENDS;
  for (char c : stopset) {
    const char folded = fold(c);
    own[static_cast<unsigned char>(folded)] = END_OF_NUMBER;
    if (folded >= 'A' && folded <= 'Z') own[static_cast<unsigned char>(folded - 'A' + 'a')] = END_OF_NUMBER;
  }
  return own.data();
}

// Digits that a value of n significant digits of the radix has at least: its bits
// are at least (n - 1) log2(radix) + 1, log2 taken from below.
int64_t least_digits(int64_t n, uint16_t radix) {
  const double bits = static_cast<double>(n - 1) / (radix == 2 ? 1.0 : LN2_OVER_LN_RADIX[radix - 3]) + 1;
  return static_cast<int64_t>(bits * (1 - 1e-9)) / DIGIT_BIT;
}

// a := the value of the n digit characters at s, n >= 0, for a non-negative a that
// is zero. The value is formed on words and only then stored, after a's array has
// grown to it: a value above MP_MAXDIGITS digits raises "mp_grow" with a unchanged.
void set_from_text(mp_int& a, const char* s, int32_t n, uint16_t radix, const uint8_t* value_of) {
  while (n > 0 && value_of[static_cast<unsigned char>(*s)] == 0) {  // leading zeros
    ++s;
    --n;
  }
  if (n == 0) return;
  if (n > MP_MAXDIGITS && least_digits(n, radix) > MP_MAXDIGITS) throw MPXMaxDigits("mp_grow");
  const mpw_text text{s, n, radix, value_of};
  const int32_t words = mpw_text_words(n, radix);
  mpw_buffer buffer(words + mpw_from_text_scratch(n, radix));
  mp_word* const w = buffer.get();
  mpw_from_text(w, text, w + words);
  const int32_t digits = mpw_digits_of(w, words);
  mp_grow(a, digits);
  mpw_store(a, w, words, digits, 0);
}

// For a radix up to 10: whether the eight characters in x are all digits of the
// radix. A byte is one when its high nibble is 3 both before and after adding
// 16 - radix; a byte's carry into the next comes only from a byte that is none.
bool eight_digits(uint64_t x, uint16_t radix) {
  constexpr uint64_t ONES = 0x0101010101010101, HIGH = 0xF0F0F0F0F0F0F0F0;
  return ((x & HIGH) | (((x + (16 - radix) * ONES) & HIGH) >> 4)) == 0x33 * ONES;
}

// The end of the run of digits at p: the first character that is no digit of the
// radix (the NUL at the latest). Every byte before `limit`, when it is given, may
// be read, and for a radix up to 10 without stop characters those are checked
// eight at a time.
const char* digits_end(const char* p, const char* limit, uint16_t radix, const uint8_t* classes) {
  if (limit && radix <= 10 && classes == NUL_ENDS.data()) {
    for (uint64_t x; p + 8 <= limit; p += 8) {
      std::memcpy(&x, p, sizeof x);
      if (!eight_digits(x, radix)) break;
    }
  }
  while (classes[static_cast<unsigned char>(*p)] < radix) ++p;
  return p;
}

// s_mp_read_radix, given the text's NUL as `limit` when it is known.
void read_radix(mp_int& a, const char*& p, const char* limit, uint16_t radix, bool sign_allowed,
                std::string_view stopset) {
  if (mp_error != 0) return;
  if (!radix_in_range(radix)) throw MPXRange("s_mp_read_radix: radix out of range");
  mp_zero(a);
  std::array<uint8_t, 256> own_classes;
  const uint8_t* const classes = character_classes(stopset, own_classes);

  // Blanks, then the first character, which may be a sign.
  char c;
  do {
    c = fold(*p);
    if (c == '\0') throw MPXBadArg("s_mp_read_radix: invalid char in str");
    ++p;
  } while (c == ' ' || c == '\t');
  const char* digits = p;
  bool negative = false;
  if (digit_value(c) < radix) {
    --digits;
  } else if (c == '+' || c == '-') {
    if (!sign_allowed) throw MPXBadArg("s_mp_read_radix: invalid number syntax (sign not allowed)");
    negative = c == '-';
  } else {
    throw MPXBadArg("s_mp_read_radix: invalid number syntax");
  }

  // The digits run up to the end of the text, a stop character or a character that
  // is no digit of the radix. After such a character the number holds the complete
  // chunks before it, each chunk the digits that one mp_digit carries.
  const char* const end = digits_end(p, limit, radix, classes);
  const int32_t count = static_cast<int32_t>(end - digits);
  if (classes[static_cast<unsigned char>(*end)] != END_OF_NUMBER) {
    p = end + 1;
    set_from_text(a, digits, count - count % mp_radix_exponent[radix], radix, DIGIT_VALUES.data());
    throw MPXBadArg("s_mp_read_radix: invalid char in str");
  }
  p = end;
  if (count == 0) throw MPXBadArg("s_mp_read_radix: invalid number syntax");
  set_from_text(a, digits, count, radix, DIGIT_VALUES.data());
  if (negative && a.used > 0) a.sign = 1;
}

}  // namespace

void s_mp_read_radix(mp_int& a, const char*& p, uint16_t radix, bool sign_allowed,
                     std::string_view stopset) {
  read_radix(a, p, nullptr, radix, sign_allowed, stopset);
}

void mp_read_radix(mp_int& a, const char* text, uint16_t radix) {
  const char* p = text ? text : "";
  s_mp_read_radix(a, p, radix, true, std::string_view("", 1));
}

void mp_read_radix_astr(mp_int& a, const std::string& s, uint16_t radix) {
  // mp_read_radix on the characters of s, whose end is known.
  const char* p = s.c_str();
  read_radix(a, p, p + s.size(), radix, true, std::string_view("", 1));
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

  // |a| on words, had before anything is written.
  const int32_t words = mpw_words_for_digits(a.used);
  mpw_buffer buffer(words);
  mpw_pack(buffer.get(), a.pdigits, a.used);
  if (a.sign != 0 || plus) {
    *str++ = a.sign != 0 ? '-' : '+';
    --maxlen;
  }
  // Its digits, least significant first and then reversed; inner chunks keep their
  // leading zeros, and at most maxlen - 1 digits leave room for the NUL.
  const int32_t written =
      mpw_to_text_low_first(buffer.get(), words, radix, mp_uppercase ? UPPER_DIGITS : LOWER_DIGITS, str, maxlen - 1);
  s_mp_reverse(str, written);
  str += written;
  maxlen -= written;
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
