// Primality certificates by PARI/GP: made for primes of 100 digits and checked;
// rejected for another number, with a number changed, or in the wrong shape; and
// the strict reading of their GP text.
#include <gtest/gtest.h>

#include "tests/support/known_quadruplets.h"
#include "verify/prime_proofs.h"

namespace {

void start_pari() {
  static PariSession session;
}

// The cofactor of member i of the default search's first quadruplet (about 100 digits).
std::string default_cofactor(size_t i) {
  const std::string factors = known_quadruplet("default-search")[2 * i + 1];
  return factors.substr(factors.rfind(' ') + 1);
}

}  // namespace

TEST(GpText, ReadsIntegersAndVectorsStrictly) {
  const std::string text = "\\\\ a comment\n[[12, -3], [], 4] \\\\ and another\n";
  const GpValue v = read_gp_text(text);
  ASSERT_TRUE(v.is_vector);
  ASSERT_EQ(v.items.size(), 3u);
  EXPECT_EQ(v.items[0].items[1].integer, "-3");
  EXPECT_EQ(gp_text(v), "[[12, -3], [], 4]");

  for (const char* bad : {"", "[", "[1,]", "[1 2]", "1]", "x", "[1, y]", "- 5", "[1, 2] 3", "1e5", "2^3",
                          "system(\"true\")", "[[[[[[[[[1]]]]]]]]]"}) {
    EXPECT_THROW(read_gp_text(bad), GpTextError) << bad;
  }
}

TEST(PrimeProofs, CertificatesOfHundredDigitCofactorsAreMadeAndChecked) {
  start_pari();
  for (size_t i = 0; i < 4; ++i) {
    const std::string q = default_cofactor(i);
    ASSERT_GE(q.size(), 95u);
    const std::optional<GpValue> certificate = prime_certificate(q);
    ASSERT_TRUE(certificate) << q;
    EXPECT_TRUE(certificate_proves(*certificate, q)) << q;
    EXPECT_TRUE(certificate_proves(read_gp_text(gp_text(*certificate)), q)) << "read back";
  }
}

TEST(PrimeProofs, CertificatesProveNothingElse) {
  start_pari();
  const std::string q = default_cofactor(0);
  const GpValue certificate = *prime_certificate(q);
  ASSERT_TRUE(certificate.is_vector);

  EXPECT_FALSE(certificate_proves(certificate, default_cofactor(1))) << "another prime";

  GpValue changed = certificate;  // one number of the last step changed
  std::string& a4 = changed.items.back().items[3].integer;
  a4.back() = a4.back() == '1' ? '2' : '1';
  EXPECT_FALSE(certificate_proves(changed, q));

  const std::vector<std::string> shapes = {"[]", "[1, 2]", "[[1, 2, 3, 4, 5]]", "[[0, 0, 0, 0, [0, 0]]]",
                                           "-7", "[[" + q + ", 0, 0, 0, [0, 0]]]"};
  for (const std::string& shape : shapes) EXPECT_FALSE(certificate_proves(read_gp_text(shape), q)) << shape;

  EXPECT_FALSE(prime_certificate("1000000000000000000000000000000000000000000000000000000000001").has_value())
      << "10^60 + 1 is composite";
  EXPECT_TRUE(certificate_proves(*prime_certificate("1000000007"), "1000000007")) << "below 2^64: the number itself";
}
