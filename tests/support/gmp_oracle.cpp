// GoogleTest checks of numbers against GMP and of the library's records and errors.
#include "tests/support/gmp_oracle.h"

::testing::AssertionResult well_formed(const mp_int& a) {
  const std::string problem = shape_problem(a);
  if (!problem.empty()) return ::testing::AssertionFailure() << problem;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult same_value(const mp_int& a, mpz_srcptr z) {
  // The shape check comes first because to_mpz reads a.used digits through a.pdigits, so a
  // malformed record has to fail here before those fields are followed.
  auto shape = well_formed(a);
  if (!shape) return shape;
  Mpz got;
  to_mpz(a, got);
  if (mpz_cmp(got, z) != 0)
    return ::testing::AssertionFailure() << "got " << mpz_text(got) << "\n  expected " << mpz_text(z);
  return ::testing::AssertionSuccess();
}

// The record keeps the pointer itself, so unchanged can tell a moved array. The copied digits
// cover all alloc places, not just used ones, so a stray write above used also shows.
Snapshot::Snapshot(const mp_int& a) : record(a) {
  if (a.pdigits && a.alloc > 0) digits.assign(a.pdigits, a.pdigits + a.alloc);
}

::testing::AssertionResult unchanged(const mp_int& a, const Snapshot& s) {
  const mp_int& r = s.record;
  if (a.pdigits != r.pdigits || a.alloc != r.alloc || a.used != r.used || a.sign != r.sign ||
      a.magic != r.magic)
    return ::testing::AssertionFailure()
           << "fields changed: pdigits " << (a.pdigits != r.pdigits ? "moved" : "same") << ", alloc "
           << r.alloc << "->" << a.alloc << ", used " << r.used << "->" << a.used << ", sign " << r.sign
           << "->" << a.sign << ", magic " << r.magic << "->" << a.magic;
  // Runs only once pdigits and alloc have matched, which keeps i inside the array; a null or empty
  // array left digits empty, so nothing is read.
  for (size_t i = 0; i < s.digits.size(); ++i)
    if (a.pdigits[i] != s.digits[i]) return ::testing::AssertionFailure() << "digit " << i << " changed";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult raises(const std::function<void()>& f, const std::type_info& cls,
                                  const std::string& message) {
  try {
    f();
  } catch (const MPXError& e) {
    // typeid on the caught reference gives the dynamic type, so a class derived from cls fails
    // too.
    if (typeid(e) != cls)
      return ::testing::AssertionFailure() << "raised " << typeid(e).name() << " instead of " << cls.name()
                                           << " (\"" << e.what() << "\")";
    if (e.what() != message)
      return ::testing::AssertionFailure() << "message \"" << e.what() << "\" instead of \"" << message << "\"";
    return ::testing::AssertionSuccess();
  } catch (const std::exception& e) {
    // Anything not derived from std::exception passes through to the caller.
    return ::testing::AssertionFailure() << "not an MPXError: " << typeid(e).name() << " \"" << e.what() << "\"";
  }
  return ::testing::AssertionFailure() << "nothing raised, expected \"" << message << "\"";
}
