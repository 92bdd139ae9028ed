// The console's inputs as a new user meets them: a start from a file or standard
// input, starts that are not decimal numbers, notes wherever what was typed is not
// what is searched, divisor ranges that could never give a quadruplet, repeated
// options, and more threads than the machine holds.
#include <gtest/gtest.h>

#include <thread>

#include "tests/cli/cli_support.h"
#include "tests/support/sanitized.h"

namespace {

const std::string HINT = "Try 'norvane-cli --help' for more information.\n";

}  // namespace

// The start read from a file or standard input searches as --start does; trailing
// newlines and blanks are no part of it.
TEST(Inputs, StartFromAFileOrStandardInput) {
  ScratchDirectory dir;
  const std::vector<std::string> search = {"--count", "2"};
  const Outcome given = run_cli(joined({"--start", "1000000000"}, search));
  ASSERT_EQ(given.status, 0);
  const std::string file = dir.path("start.txt");
  write_file(file, "1000000000 \n\t\r\n\n");
  const Outcome from_file = run_cli(joined({"--start-file", file}, search));
  const Outcome from_input = run_cli(joined({"--start-file", "-"}, search), {}, -1, {}, "1000000000\n");
  for (const Outcome* o : {&from_file, &from_input}) {
    EXPECT_EQ(o->status, 0) << o->err;
    EXPECT_EQ(without_time_line(o->out), without_time_line(given.out));
    EXPECT_EQ(without_closing_line(o->err), "");
  }

  // A file that cannot be read, or that holds no decimal number: status 2, the
  // option and the reason named.
  write_file(dir.path("junk.txt"), "1000000000\n2000000000\n");
  write_file(dir.path("empty.txt"), "\n\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } refused[] = {
      {{"--start-file", dir.path("missing.txt")},
       "--start-file: cannot read '" + dir.path("missing.txt") + "': No such file or directory"},
      {{"--start-file", dir.dir()}, "--start-file: cannot read '" + dir.dir() + "': Is a directory"},
      {{"--start-file", dir.path("junk.txt")},
       "--start-file '" + dir.path("junk.txt") +
           "': '1000000000\\n2000000000' is not a decimal number: unexpected '\\n' at position 11"},
      {{"--start-file", dir.path("empty.txt")},
       "--start-file '" + dir.path("empty.txt") +
           "': '' is not a decimal number: it is empty"},
      {{"--start", "1000000000", "--start-file", file}, "--start and --start-file cannot both be given"},
  };
  for (const auto& c : refused) {
    const Outcome o = run_cli(c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "norvane-cli: " + c.message + "\n" + HINT);
  }
}

// Junk is refused before the short-start rule could take it for a short start, in
// plain words.
TEST(Inputs, StartsThatAreNotDecimalNumbersAreRefused) {
  const struct {
    std::string start;
    std::string message;
  } cases[] = {
      {"12a4", "'12a4' is not a decimal number: unexpected 'a' at position 3"},
      {"", "'' is not a decimal number: it is empty"},
      {"   ", "'   ' is not a decimal number: it holds only blanks"},
      {"+-5", "'+-5' is not a decimal number: unexpected '-' at position 2"},
      {"0x10", "'0x10' is not a decimal number: unexpected 'x' at position 2"},
      {"-", "'-' is not a decimal number: a sign without digits"},
      {"x234567890",
       "'x234567890' is not a decimal number: unexpected 'x' at position 1"},
      {"1234567890 ",
       "'1234567890 ' is not a decimal number: unexpected ' ' at position 11"},
      {"12\u00b74567890", "'12\u00b74567890' is not a decimal number: unexpected '\u00b7' at position 3"},
      {std::string(300, '1') + "x",
       "'1111111111\u2026111111111x (301 characters)' is not a decimal number: unexpected 'x' at position 301"},
  };
  for (const auto& c : cases) {
    const Outcome o = run_cli({"--start", c.start});
    EXPECT_EQ(o.status, 2) << c.start;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "norvane-cli: --start: " + c.message + "\n" + HINT);
  }
}

// Every change from what was typed to what is searched gets a note that names the
// value typed; the search is the one of the value searched.
TEST(Inputs, EachClampingIsNoted) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> same_as;  // the search it makes
    std::string notes;
  } cases[] = {
      {{"--max-divisor", "500"}, {"--max-divisor", "1000"},
       "note: --max-divisor 500 is below 1000: the largest small divisor is 1000\n"},
      {{"--max-divisor", "99999999"}, {"--max-divisor", "32767"},
       "note: --max-divisor 99999999 is above 32767: the small divisor is searched up to 32767\n"},
      {{"--min-divisor", "-7"}, {"--min-divisor", "3"},
       "note: --min-divisor -7 is below 3: the smallest small divisor is 3\n"},
      {{"--start", "99999995", "--min-divisor", "2"}, {"--start", "100000000"},
       "note: --start '99999995' is shorter than 10 characters: the search starts from 100000000\n"
       "note: --min-divisor 2 is below 3: the smallest small divisor is 3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notes);
    const Outcome noted = run_cli(joined(c.args, {"--max-windows", "2", "--count", "5"}));
    const Outcome plain = run_cli(joined(c.same_as, {"--max-windows", "2", "--count", "5"}));
    EXPECT_EQ(noted.status, 1);
    std::string notes;
    for (const std::string& line : split_lines(c.notes)) notes += "norvane-cli: " + line + "\n";
    EXPECT_EQ(without_closing_line(noted.err), notes);
    EXPECT_EQ(without_time_line(noted.out), without_time_line(plain.out));
  }
}

// A range whose primes cannot give the four members four small divisors (3 may
// serve two of them, 5 none) is refused with both options named; one that can runs.
TEST(Inputs, ImpossibleDivisorRangesAreRefused) {
  const struct {
    const char* min;
    const char* max;
    std::string left;  // what the range leaves
  } cases[] = {
      {"20000", "10007", "only 1 prime from 10007 to 10007"},
      {"1010", "1009", "only 1 prime from 1009 to 1009"},
      {"40000", "10000", "no prime from 10000 to 10000"},
      {"9990", "10000", "no prime from 9990 to 10000"},
      {"10007", "10037", "only 3 primes from 10007 to 10037"},
      {"32710", "32718", "only 2 primes from 32710 to 32718"},
      {"32740", "99999", "only 1 prime from 32740 to 32767"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    const Outcome o = run_cli({"--min-divisor", c.min, "--max-divisor", c.max, "-q"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "norvane-cli: --min-divisor " + std::string(c.min) + " and --max-divisor " +
                         std::to_string(std::min(std::stoi(c.max), 10000000)) + " leave " + c.left +
                         " for the small divisors, and the four members of a quadruplet need four primes other "
                         "than 5, or 3 and two others: the search could never find anything\n" + HINT);
  }
  // Four primes, 10007 .. 10039, can: the search runs.
  const Outcome four = run_cli({"--min-divisor", "10007", "--max-divisor", "10039", "--max-windows", "1"});
  EXPECT_EQ(four.status, 1) << four.err;
  // Above the largest divisor the smallest leaves only that one: a note before the refusal.
  const Outcome above = run_cli({"--min-divisor", "40000"});
  EXPECT_TRUE(above.err.starts_with("norvane-cli: note: --min-divisor 40000 is above the largest small divisor "
                                    "searched, 10000: only 10000 is tried\n"))
      << above.err;
}

// An option given twice takes its last value, as with GNU tools; -h is --help.
TEST(Inputs, RepeatedOptionsTakeTheLastValue) {
  const Outcome last = run_cli({"--start", "1000000000", "--count", "2", "--format", "jsonl", "-q"});
  ASSERT_EQ(last.status, 0);
  const Outcome repeated = run_cli({"--start", "2000000000", "--count", "5", "--format", "text", "--start",
                                    "1000000000", "--count=2", "--format=jsonl", "-q", "-q", "--quiet"});
  EXPECT_EQ(repeated.status, 0) << repeated.err;
  EXPECT_EQ(repeated.err, "");
  const auto finds = [](const std::string& out) {  // the JSON finds without their times
    std::string kept;
    for (const std::string& line : split_lines(out)) kept += line.substr(0, line.find("\"seconds\"")) + "\n";
    return kept;
  };
  EXPECT_EQ(finds(repeated.out), finds(last.out));
}

// More threads than cores: a note, the run goes on. More than the memory holds
// sieves for: refused before anything is allocated.
TEST(Inputs, TooManyThreads) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const std::string threads = std::to_string(cores + 1);
  const Outcome more = run_cli({"-t", threads, "--max-windows", "1"});
  EXPECT_EQ(more.status, 1);
  EXPECT_EQ(without_closing_line(more.err), "norvane-cli: note: --threads " + threads + " is more than the " +
                                                std::to_string(cores) + (cores == 1 ? " core" : " cores") +
                                                " here: the threads take turns on them, each with a sieve of 14.0 MB\n");
#ifdef NORVANE_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory does not start under an address-space limit";
#else
  // Under an address-space limit each thread needs its sieve and its stack: the
  // run is refused before anything is allocated, naming what does not fit, where it
  // would otherwise end in an allocation failure or a thread that cannot start.
  const auto limited = [](const std::string& kib, const std::string& args) {
    return run_program("/bin/sh", {"-c", "ulimit -v " + kib + " && exec \"$0\" " + args, NORVANE_CLI_PATH});
  };
  for (const auto& [kib, args] : {std::pair<std::string, std::string>{"1000000", "-t 100"}, {"330000", "-t 20"},
                                  {"40000", "-t 1 --max-windows 1"}}) {
    SCOPED_TRACE("ulimit -v " + kib + ", " + args);
    const Outcome refused = limited(kib, args);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    const std::string threads = args.substr(3, args.find(' ', 3) - 3);
    EXPECT_TRUE(refused.err.starts_with("norvane-cli: --threads " + threads +
                                        ": the table, and a sieve and a stack for each thread, need "))
        << refused.err;
    EXPECT_TRUE(refused.err.ends_with(" that ulimit -v leaves\n" + HINT)) << refused.err;
  }
  // The deep sieve's budget of 1 GB does not fit beside the table, two sieves and
  // their stacks: it is lowered to what is left, with a note, and the run goes on.
  const Outcome lowered = limited("1000000", "-t 2 --max-windows 1");
  EXPECT_EQ(lowered.status, 1) << lowered.err;
  const std::string note = without_closing_line(lowered.err);
  EXPECT_TRUE(note.starts_with("norvane-cli: note: --sieve-memory 1073.7 MB is more than the ")) << note;
  EXPECT_TRUE(note.ends_with(" MB of memory left beside the table and the sieves: the deep sieve holds at most that\n"))
      << note;
#endif
}
