// Shared helpers of the radix conversion tests.
#pragma once

#include <string>
#include <typeinfo>

#include "tests/support/gmp_oracle.h"

// f() raises exactly the exception class E with this message.
template <typename E, typename F>
::testing::AssertionResult raises(F&& f, const std::string& message) {
  try {
    f();
  } catch (const MPXError& e) {
    if (typeid(e) != typeid(E))
      return ::testing::AssertionFailure() << "raised " << typeid(e).name() << " \"" << e.what() << "\"";
    if (e.what() != message) return ::testing::AssertionFailure() << "message \"" << e.what() << "\"";
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "nothing raised";
}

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

// z as text in the given radix (2..36), lower-case letters, as GMP writes it.
inline std::string gmp_text(mpz_srcptr z, int radix) {
  std::string s(mpz_sizeinbase(z, radix) + 2, '\0');
  mpz_get_str(s.data(), radix, z);
  s.resize(std::char_traits<char>::length(s.c_str()));
  return s;
}

inline std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}
