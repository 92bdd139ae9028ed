// The deep sieve's options on the console: --sieve-depth auto gives the output of
// the table-only run, byte for byte; the sieve settings are run arguments, kept in
// the checkpoint (an older checkpoint without them resumes with the defaults).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/checkpoint.h"
#include "cli/results_file.h"
#include "tests/cli/cli_support.h"

// The cases where the deep sieve must change nothing: long and short starts (where
// its depth is limited), finds on a window border, a window limit, and threads.
TEST(DeepSieve, AutoGivesTheOutputOfTheTableRun) {
  const std::vector<std::vector<std::string>> cases = {
      {"--count", "3"},
      {"--start", std::string(199, '1') + "0", "--count", "2", "--max-windows", "6"},
      {"--start", "1000000000", "--count", "5"},
      {"--start", "12345678901", "--max-divisor", "1000", "--min-divisor", "100", "--count", "2"},
      {"--start", "0999183000", "--count", "100", "--max-windows", "2"},
  };
  for (const std::vector<std::string>& args : cases) {
    for (const char* threads : {"1", "3"}) {
      SCOPED_TRACE(args[1] + ", " + threads + " threads");
      const Outcome table = run_cli(joined(args, {"-t", threads, "--sieve-depth", "table"}));
      const Outcome deep = run_cli(joined(args, {"-t", threads, "--sieve-depth", "auto"}));
      EXPECT_EQ(without_time_line(deep.out), without_time_line(table.out));
      EXPECT_EQ(deep.status, table.status);
    }
  }
}

// A resumed run keeps the sieve settings of its checkpoint; others given again are
// refused, as for every run argument.
TEST(DeepSieve, SettingsAreRunArgumentsOfTheCheckpoint) {
  ScratchDirectory dir;
  const std::string checkpoint = dir.path("run.checkpoint");
  const Outcome first = run_cli({"--start", "1000000000", "--count", "100", "--max-windows", "1", "--sieve-depth",
                                 "1e9", "--sieve-memory", "256M", "--checkpoint", checkpoint});
  ASSERT_EQ(first.status, 1) << first.err;
  const nlohmann::json saved = nlohmann::json::parse(read_file(checkpoint));
  EXPECT_EQ(saved["payload"]["arguments"]["sieve_depth"], "1000000000");
  EXPECT_EQ(saved["payload"]["arguments"]["sieve_memory"], 256u << 20);
  const Outcome other = run_cli({"--resume", checkpoint, "--sieve-depth", "auto"});
  EXPECT_EQ(other.status, 2);
  EXPECT_NE(other.err.find("--sieve-depth 'auto' conflicts with the checkpoint"), std::string::npos) << other.err;
  const Outcome same = run_cli({"--resume", checkpoint, "--sieve-depth", "1000000000", "--sieve-memory", "262144K"});
  EXPECT_EQ(same.status, 1) << same.err;
}

// A checkpoint written before the sieve settings existed resumes with the defaults.
TEST(DeepSieve, OlderCheckpointResumesWithTheDefaults) {
  ScratchDirectory dir;
  const std::string path = dir.path("old.checkpoint");
  Checkpoint state;
  state.arguments.start = "1000000000";
  state.arguments.sieve = {SieveDepth::Mode::fixed, 123456789, 1 << 20};
  write_checkpoint(path, state);
  nlohmann::json document = nlohmann::json::parse(read_file(path));
  nlohmann::json& payload = document["payload"];
  payload["arguments"].erase("sieve_depth");
  payload["arguments"].erase("sieve_memory");
  const std::string text = payload.dump();
  char checksum[17];
  std::snprintf(checksum, sizeof checksum, "%016llx", static_cast<unsigned long long>(fnv1a(text.data(), text.size())));
  document["checksum"] = checksum;
  write_file(path, document.dump());
  const SieveDepth sieve = read_checkpoint(path).arguments.sieve;
  EXPECT_EQ(sieve.mode, SieveDepth::Mode::automatic);
  EXPECT_EQ(sieve.memory_bytes, RunArguments().sieve.memory_bytes);
}
