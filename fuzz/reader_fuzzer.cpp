// The number reader against an independent model and GMP, then the writers
// (bounded chunk writer, string writer, divide-and-conquer writer) against
// GMP's text, and the text read back.
//
// Input: byte 0 picks the radix (0..37, so a few are out of range), byte 1 holds
// flags (bit 0 signs allowed, bit 1 "+" on output, bit 2 upper-case output,
// bits 3..4 the stop-set length, bits 5..6 the reader's divide-and-conquer cutoff:
// its default, 1, 3 or out of reach), then the stop-set bytes, byte for the
// truncated writer's length, then the text.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tests/support/guards.h"
#include "fuzz/reference_reader.h"
#include "mp/internal/radix_dc.h"
#include "mp/mp_base.h"

namespace {

std::string class_of(const MPXError& e) {
  if (dynamic_cast<const MPXRange*>(&e)) return "MPXRange";
  if (dynamic_cast<const MPXBadArg*>(&e)) return "MPXBadArg";
  return "another MPXError";
}

// mp_read_radix_astr, which knows where the string ends, against the reading of
// the same characters through a pointer (mp_read_radix): the same value or the
// same exception, and the same number kept.
void check_string_read(const std::string& text, int radix) {
  mp_number by_string(3), by_pointer(3);
  std::string string_error = "none", pointer_error = "none";
  try {
    mp_read_radix_astr(by_string, text, static_cast<uint16_t>(radix));
  } catch (const MPXError& e) {
    string_error = e.what();
  }
  try {
    mp_read_radix(by_pointer, text.c_str(), static_cast<uint16_t>(radix));
  } catch (const MPXError& e) {
    pointer_error = e.what();
  }
  const std::string context = "reading the string '" + text + "' radix " + std::to_string(radix);
  if (string_error != pointer_error)
    fail(context + ": raised '" + string_error + "', through a pointer '" + pointer_error + "'");
  Mpz want;
  to_mpz(by_pointer, want);
  check_value(by_string, want, context);
}

// Reads text with the library; fails unless it matches the model's verdict.
// Returns true when the text was accepted, with the value in a.
bool read_and_compare(mp_int& a, const std::string& text, int radix, bool sign_allowed,
                      const std::string& stopset) {
  const ReaderVerdict expected = reference_read(text, radix, sign_allowed, stopset);
  const std::string context = "reading '" + text + "' radix " + std::to_string(radix) +
                              (sign_allowed ? " signed" : " unsigned") + " stops '" + stopset + "'";
  const char* p = text.c_str();
  try {
    s_mp_read_radix(a, p, static_cast<uint16_t>(radix), sign_allowed, stopset);
  } catch (const MPXError& e) {
    if (expected.accepted) fail(context + ": raised '" + e.what() + "', expected a value");
    if (class_of(e) != expected.error_class || e.what() != expected.message)
      fail(context + ": raised " + class_of(e) + " '" + e.what() + "', expected " + expected.error_class + " '" +
           expected.message + "'");
    const std::string problem = shape_problem(a);
    if (!problem.empty()) fail(context + ": number malformed after the exception: " + problem);
    if (expected.keeps_digits) {
      if (p != text.c_str() + expected.end)
        fail(context + ": left at " + std::to_string(p - text.c_str()) + ", expected " + std::to_string(expected.end));
      const size_t chunk = static_cast<size_t>(mp_radix_exponent[radix]);
      const std::string kept = expected.digits.substr(0, expected.digits.size() / chunk * chunk);
      Mpz z;
      if (!kept.empty() && mpz_set_str(z, kept.c_str(), radix) != 0) fail(context + ": GMP refused the digits");
      check_value(a, z, context + ": the complete chunks before the error");
    }
    return false;
  }
  if (!expected.accepted) fail(context + ": accepted, expected '" + expected.message + "'");
  if (p != text.c_str() + expected.end)
    fail(context + ": stopped at " + std::to_string(p - text.c_str()) + ", expected " + std::to_string(expected.end));
  Mpz z;
  if (mpz_set_str(z, expected.digits.c_str(), radix) != 0) fail(context + ": GMP refused the digits");
  if (expected.negative) mpz_neg(z, z);
  check_value(a, z, context);
  return true;
}

// What every writer must produce for z.
std::string expected_text(mpz_srcptr z, int radix, bool plus, bool upper) {
  std::string t = mpz_text(z, radix);
  if (upper) std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::toupper(c); });
  if (plus && mpz_sgn(z) >= 0) t.insert(0, "+");
  return t;
}

void check_writers(const mp_int& a, int radix, bool plus, bool upper, int truncate_byte) {
  Mpz z;
  to_mpz(a, z);
  const int sign = mpz_sgn(z.v);
  const std::string want = expected_text(z, radix, plus, upper);
  const std::string context = "writing " + mpz_text(z) + " radix " + std::to_string(radix) + (plus ? " plus" : "");
  const auto r = static_cast<uint16_t>(radix);

  const int32_t size = mp_radix_size(a, r);
  const int32_t sign_len = (sign < 0 || plus) ? 1 : 0;
  const int32_t digits = static_cast<int32_t>(want.size()) - sign_len;
  // The estimate counts the digits, a "-" and the NUL.
  if (sign != 0 && digits + (sign < 0 ? 1 : 0) + 1 > size)
    fail(context + ": mp_radix_size " + std::to_string(size) + " below the text length");

  // Bounded writer with room to spare.
  {
    const int32_t room = static_cast<int32_t>(want.size()) + 8;
    std::vector<char> buffer(static_cast<size_t>(room), 'x');
    char* str = buffer.data();
    int32_t maxlen = room;
    s_mp_toradix_n(a, r, plus, str, maxlen);
    const std::string got(buffer.data());
    if (got != want) fail(context + ": s_mp_toradix_n wrote '" + got + "', expected '" + want + "'");
    if (str != buffer.data() + want.size()) fail(context + ": s_mp_toradix_n left str off the NUL");
    const int32_t expected_left = sign == 0 ? room : room - static_cast<int32_t>(want.size());
    if (maxlen != expected_left)
      fail(context + ": s_mp_toradix_n left maxlen " + std::to_string(maxlen) + ", expected " +
           std::to_string(expected_left));
  }

  // Bounded writer cut short: the sign and the lowest digits that fit.
  if (sign != 0) {
    const int32_t maxlen0 = sign_len + 2 + truncate_byte % digits;  // room for 1..digits digits and the NUL
    std::vector<char> buffer(static_cast<size_t>(maxlen0), 'x');
    char* str = buffer.data();
    int32_t maxlen = maxlen0;
    s_mp_toradix_n(a, r, plus, str, maxlen);
    const int32_t kept = std::min(digits, maxlen0 - sign_len - 1);
    const std::string cut = want.substr(0, static_cast<size_t>(sign_len)) + want.substr(want.size() - kept);
    if (std::memchr(buffer.data(), '\0', buffer.size()) == nullptr) fail(context + ": cut writer wrote no NUL");
    const std::string got(buffer.data());
    if (got != cut)
      fail(context + ": s_mp_toradix_n with maxlen " + std::to_string(maxlen0) + " wrote '" + got + "', expected '" +
           cut + "'");
  }

  std::string s;
  s_mp_radix_astr(a, r, plus, s);
  if (s != want) fail(context + ": s_mp_radix_astr wrote '" + s + "', expected '" + want + "'");

  if (sign != 0) {
    std::string dc;
    s_mp_radix_astr_dc(a, r, plus, dc, size + 16);
    if (dc != want) fail(context + ": s_mp_radix_astr_dc wrote '" + dc + "', expected '" + want + "'");
  }

  mp_number back;
  mp_read_radix(back, s.c_str(), r);
  check_value(back, z, context + ": read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int radix = data[0] % 38;
  const uint8_t flags = data[1];
  const bool sign_allowed = flags & 1;
  const bool plus = flags & 2;
  const bool upper = flags & 4;
  const size_t stop_len = std::min<size_t>((flags >> 3) & 3, size - 3);
  const std::string stopset(reinterpret_cast<const char*>(data) + 2, stop_len);
  const int truncate_byte = data[2 + stop_len];
  const std::string text(reinterpret_cast<const char*>(data) + 3 + stop_len, size - 3 - stop_len);

  const int32_t cutoffs[] = {mp_read_dc_cutoff, 1, 3, INT32_MAX};
  Setting<int32_t> cutoff(mp_read_dc_cutoff, cutoffs[(flags >> 5) & 3]);
  check_string_read(text, radix);
  mp_number a;
  if (!read_and_compare(a, text, radix, sign_allowed, stopset)) return 0;
  mp_uppercase = upper;
  check_writers(a, radix, plus, upper, truncate_byte);
  mp_uppercase = false;
  if (mp_error != 0) fail("mp_error set");
  return 0;
}
