// The Baillie-PSW check of every find: a cofactor that only passes base-2 tests is
// flagged in the JSON find and named in a note, and a find of primes is not.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/console_front_end.h"
#include "cli/find_check.h"

namespace {

// A quadruplet as the search reports it, with the given four cofactors. 2047 =
// 23 * 89 is a strong pseudoprime to base 2, 341 = 11 * 31 a Fermat pseudoprime;
// the Lucas half of the test sees through both.
FoundQuadruplet quadruplet_with(const std::array<const char*, 4>& cofactors) {
  FoundQuadruplet quadruplet;
  quadruplet.window = 7;
  const uint32_t small_primes[4] = {3, 5, 7, 11};
  for (size_t i = 0; i < 4; ++i) {
    quadruplet.members[i] = {"100000" + std::to_string(10 + 2 * i), small_primes[i], cofactors[i]};
  }
  return quadruplet;
}

TEST(FindCheck, FlagsEachCofactorThatIsNoBpswProbablePrime) {
  EXPECT_EQ(bpsw_passes(quadruplet_with({"1000003", "29005567", "2147483647", "1000033"})),
            (std::array<bool, 4>{true, true, true, true}));
  EXPECT_EQ(bpsw_passes(quadruplet_with({"1000003", "2047", "341", "1000033"})),
            (std::array<bool, 4>{true, false, false, true}));
}

// The JSON find carries "bpsw"; a failing cofactor is named on standard error, and
// the text output stays the same either way.
TEST(FindCheck, ConsoleRecordsTheOutcome) {
  for (const OutputFormat format : {OutputFormat::jsonl, OutputFormat::text}) {
    Options options;
    options.run.format = format;
    options.quiet = true;
    Checkpoint start_state;
    start_state.arguments = options.run;
    ConsoleFrontEnd front_end("norvane-cli", options, start_state, nullptr);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    front_end.find(quadruplet_with({"1000003", "29005567", "2047", "1000033"}), SearchProgress{});
    const std::string failing_out = testing::internal::GetCapturedStdout();
    const std::string failing_err = testing::internal::GetCapturedStderr();

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    front_end.find(quadruplet_with({"1000003", "29005567", "2147483647", "1000033"}), SearchProgress{});
    const std::string passing_out = testing::internal::GetCapturedStdout();
    const std::string passing_err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(failing_err,
              "norvane-cli: note: the cofactor of n+6 = 7*2047 (n = 10000010) fails the Baillie-PSW test: it is a "
              "base-2 pseudoprime, not a prime\n");
    EXPECT_EQ(passing_err, "");
    if (format == OutputFormat::jsonl) {
      EXPECT_EQ(nlohmann::json::parse(failing_out).at("bpsw"), false);
      EXPECT_EQ(nlohmann::json::parse(passing_out).at("bpsw"), true);
    } else {
      EXPECT_EQ(failing_out.find("bpsw"), std::string::npos);
      EXPECT_EQ(failing_out.substr(0, 9), "10000010\n");
    }
  }
}

}  // namespace
