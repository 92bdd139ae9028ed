// Shared helpers of the radix conversion tests.
#pragma once

#include <string>

#include "tests/support/gmp_oracle.h"

// Restores the output flags when it leaves scope.
struct OutputFlags {
  OutputFlags(bool show_plus, bool uppercase) {
    mp_show_plus = show_plus;
    mp_uppercase = uppercase;
  }
  ~OutputFlags() {
    mp_show_plus = false;
    mp_uppercase = false;
  }
};

inline std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}
