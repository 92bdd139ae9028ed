// An independent model of the number reader, for the reader fuzzer.
#include "fuzz/reference_reader.h"

namespace {

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

int value_of(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Above every radix allowed, so the one test against radix also rejects characters that are no
  // digit.
  return 99;
}

ReaderVerdict refused(const char* error_class, const char* message) {
  ReaderVerdict v;
  v.error_class = error_class;
  v.message = message;
  return v;
}

}  // namespace

ReaderVerdict reference_read(std::string_view text, int radix, bool sign_allowed, std::string_view stopset) {
  if (radix < 2 || radix > 36) return refused("MPXRange", "s_mp_read_radix: radix out of range");
  text = text.substr(0, text.find('\0'));
  auto stops_at = [&](char c) {
    // Only the stop character needs folding, since callers pass c already folded; stops thus match
    // in either case.
    for (char s : stopset)
      if (fold(s) == c) return true;
    return false;
  };

  ReaderVerdict v;
  size_t i = 0;
  char c;
  // The stop set is not consulted here, so a stop character that is a digit can still begin the
  // number.
  do {  // blanks, then the first character, which is consumed whatever it is
    if (i == text.size()) return refused("MPXBadArg", "s_mp_read_radix: invalid char in str");
    c = fold(text[i++]);
  } while (c == ' ' || c == '\t');

  if (value_of(c) < radix) {
    v.digits += c;
  } else if (c == '+' || c == '-') {
    if (!sign_allowed) return refused("MPXBadArg", "s_mp_read_radix: invalid number syntax (sign not allowed)");
    v.negative = c == '-';
  } else {
    return refused("MPXBadArg", "s_mp_read_radix: invalid number syntax");
  }

  for (; i < text.size(); ++i) {
    c = fold(text[i]);
    // Stops are tested before digits: "12A" in radix 16 with stop "a" yields digits "12" and end
    // 2.
    if (stops_at(c)) break;
    if (value_of(c) >= radix) {
      ReaderVerdict r = refused("MPXBadArg", "s_mp_read_radix: invalid char in str");
      r.keeps_digits = true;
      r.digits = v.digits;
      // The bad character counts as consumed: "12?" in radix 10 gives end 3, whereas a stop
      // character is left unread.
      r.end = i + 1;
      return r;
    }
    v.digits += c;
  }
  // Reached with no digits by a lone sign, or a sign directly before a stop character.
  if (v.digits.empty()) return refused("MPXBadArg", "s_mp_read_radix: invalid number syntax");
  v.accepted = true;
  v.end = i;
  return v;
}
