// A work unit's digest against known answers computed apart (tests/data/
// unit_digests.txt, Python's hashlib), and read back from its text.
#include <gtest/gtest.h>

#include "cli/unit_digest.h"
#include "tests/support/test_data.h"

namespace {

// A window's field: "window" then ":offset,member,f,residue" for each test.
FermatRecords window_tests(const std::string& field, int64_t& window) {
  FermatRecords tests;
  size_t colon = field.find(':');
  // A field without a colon is a window with no tests: substr takes it whole and the loop is never
  // entered.
  window = std::stoll(field.substr(0, colon));
  while (colon != std::string::npos) {
    const size_t next = field.find(':', colon + 1);
    const std::string test = field.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
    FermatRecord r;
    r.window = window;
    // `at` counts the characters read from where each parse began, so `from` moves on by `at` + 1
    // to step over the comma. For "11,2,7,1" it goes 3, 5, 7.
    size_t at = 0;
    r.offset = std::stoi(test, &at);
    size_t from = at + 1;
    r.member = std::stoi(test.substr(from), &at);
    from += at + 1;
    r.f = static_cast<uint32_t>(std::stoul(test.substr(from), &at));
    from += at + 1;
    r.residue = std::stoull(test.substr(from));
    tests.push_back(r);
    colon = next;
  }
  return tests;
}

}  // namespace

TEST(UnitDigest, MatchesTheKnownAnswers) {
  const auto cases = read_test_data("unit_digests.txt");
  // Stops here on a short table, which the loop below would otherwise pass with fewer cases or
  // none.
  ASSERT_EQ(cases.size(), 5u);
  for (const std::vector<std::string>& c : cases) {
    UnitDigest digest;
    // c[0] names the case and c[1] is the expected digest; the windows start at 2.
    for (size_t i = 2; i < c.size(); ++i) {
      int64_t window = 0;
      const FermatRecords tests = window_tests(c[i], window);
      digest.add_window(window, tests);
    }
    EXPECT_EQ(digest.hex_text(), c[1]) << c[0];
  }
}

TEST(UnitDigest, GoesOnFromItsTextAsFromItself) {
  UnitDigest whole, first;
  const FermatRecords tests = {{5, 11, 2, 7, 1}, {5, 31, 0, 13, 99}};
  whole.add_window(5, tests);
  first.add_window(5, tests);
  UnitDigest resumed;
  ASSERT_TRUE(resumed.read_hex(first.hex_text()));
  // A window without tests, added to both, shows that the two go on alike after the text was read.
  whole.add_window(6, {});
  resumed.add_window(6, {});
  EXPECT_EQ(resumed.hex_text(), whole.hex_text());

  // Empty, too short, one digit short of 64, not hexadecimal, and upper case: only the last has
  // the right length and valid digits, and it is refused too.
  for (const std::string& bad : {std::string(), std::string("00"), std::string(63, '0'), std::string(64, 'g'), std::string(64, 'A')})
    EXPECT_FALSE(resumed.read_hex(bad)) << bad;
  EXPECT_EQ(resumed.hex_text(), whole.hex_text()) << "a refused text leaves it alone";
}
