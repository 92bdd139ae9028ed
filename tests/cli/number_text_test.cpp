// The one syntax of the console's numbers, and the table of a run's arguments:
// every row reads back what it gives, and a checkpoint's arguments read back as
// they were written.
#include <gtest/gtest.h>

#include "cli/number_text.h"
#include "cli/run_arguments.h"

TEST(NumberText, OneSyntaxForEveryNumber) {
  struct Case {
    const char* text;
    std::optional<int64_t> whole;  // nothing: refused
  };
  // A text is whole by its value, not its spelling: "1.5e1" is 15 because the exponent carries the
  // point past the last digit, while "1.55e1" is 15.5 and refused. Past the top of int64_t a
  // number is refused rather than wrapped: 2^62 fits, 2^63 is one more than INT64_MAX.
  const Case cases[] = {
      {"0", 0},
      {"10000", 10000},
      {" 500\t", 500},
      {"-7", -7},
      {"+12", 12},
      {"1e4", 10000},
      {"2.5e10", 25000000000},
      {"1.5e1", 15},
      {"1E9", 1000000000},
      {"10^10", 10000000000},
      {"2^62", int64_t{1} << 62},
      {"1.0", 1},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"2^63", std::nullopt},
      {"1.55e1", std::nullopt},
      {"1.5", std::nullopt},
      {"1e-1", std::nullopt},
      {"1e41", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"1 2", std::nullopt},
      {"12a", std::nullopt},
      {"^2", std::nullopt},
      {"10^", std::nullopt},
      {"e5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read_whole_number(c.text), c.whole) << c.text;
  // Above INT64_MAX (about 9.22e18) but below 2^64 (about 1.84e19), so a reader that went through
  // int64_t would fail here.
  EXPECT_EQ(read_unsigned_number("1.8e19"), 18000000000000000000u);
  EXPECT_EQ(read_unsigned_number("-1"), std::nullopt);
  EXPECT_EQ(read_decimal_number("0.25"), 0.25);
  EXPECT_EQ(read_decimal_number("1e-3"), 1e-3);
  EXPECT_EQ(read_decimal_number("1/2"), std::nullopt);
}

TEST(RunArguments, EveryRowReadsBackWhatItGives) {
  const RunArguments defaults;
  for (const RunArgument& row : run_argument_table()) {
    SCOPED_TRACE(row.name);
    RunArguments read;
    const std::string text = row.get(defaults);
    // A row that gives an empty text is not set; `read` keeps its own default, which must give the
    // empty text again.
    if (!text.empty()) row.set(read, text);
    EXPECT_EQ(row.get(read), text);
  }
  EXPECT_EQ(defaults.start, std::string(99, '1') + "0");
  EXPECT_EQ(defaults.count, 1);
  EXPECT_EQ(defaults.sieve.mode, SieveDepth::Mode::automatic);
  EXPECT_EQ(defaults.sieve.memory_bytes, uint64_t{1} << 30);
}

TEST(RunArguments, JsonReadsBackAsWritten) {
  RunArguments arguments;
  arguments.start = "1000000000";
  arguments.max_divisor = "1e4";
  arguments.count = 7;
  arguments.max_windows = 40;
  arguments.format = OutputFormat::jsonl;
  arguments.output = "/tmp/results.txt";
  arguments.sieve = {SieveDepth::Mode::fixed, 1000000000, 256 << 20};
  const nlohmann::json json = arguments_to_json(arguments);
  EXPECT_EQ(json["max_windows"], 40);
  EXPECT_EQ(json["sieve_depth"], "1000000000");
  // Compared as JSON after a second trip, so every key written must survive the reading.
  EXPECT_EQ(arguments_to_json(arguments_from_json(json)), json);

  // Each copy differs from the JSON just read without error only in the keys changed, so the
  // result comes from those alone.
  nlohmann::json relative = json;
  relative["output"] = "results.txt";
  EXPECT_THROW(arguments_from_json(relative), ArgumentError);
  nlohmann::json older = json;  // written before the deep sieve's rows
  older.erase("sieve_depth");
  older.erase("sieve_memory");
  // The run written had a fixed depth; without its rows the default mode stands.
  EXPECT_EQ(arguments_from_json(older).sieve.mode, SieveDepth::Mode::automatic);
}
