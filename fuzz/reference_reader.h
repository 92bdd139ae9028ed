// An independent model of the number reader: what it must accept, the value's
// digits, where it stops, and the exception it must raise otherwise.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct ReaderVerdict {
  bool accepted = false;
  // When accepted: the sign, the digits (as typed) and the index of the character
  // that ended the number (the end of the text or a stop-set character).
  bool negative = false;
  std::string digits;
  size_t end = 0;
  // When refused: the exception class ("MPXRange" or "MPXBadArg") and message.
  // A character that is no digit after the first digit or sign is consumed, and the
  // number keeps the complete chunks of the digits before it: then keeps_digits,
  // with those digits in `digits` and the index after that character in `end`.
  std::string error_class;
  std::string message;
  bool keeps_digits = false;
};

// text ends at its first NUL, as the reader sees it.
ReaderVerdict reference_read(std::string_view text, int radix, bool sign_allowed, std::string_view stopset);
