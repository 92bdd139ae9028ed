// norvane-cli end to end: the program is run as a user would run it, and every
// quadruplet it prints is verified independently with GMP.
#include <fcntl.h>
#include <pty.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/cli/cli_support.h"
#include "tests/support/gmp_reference_search.h"
#include "tests/support/gmp_oracle.h"
#include "tests/support/known_quadruplets.h"

namespace {

// A quadruplet as printed: four members with their small prime and cofactor.
struct PrintedMember {
  std::string member;
  uint32_t f = 0;
  std::string cofactor;
};

// Splits the output into quadruplets and checks the layout: eight lines each,
// an empty line after each when more than one was wanted, then the end lines.
std::vector<std::vector<PrintedMember>> parse_output(const std::string& out, int wanted) {
  const std::vector<std::string> lines = split_lines(out);
  std::vector<std::vector<PrintedMember>> quadruplets;
  const size_t block = wanted > 1 ? 9 : 8;
  EXPECT_GE(lines.size(), 2u);
  if (lines.size() < 2) return quadruplets;
  const size_t body = lines.size() - 2;
  EXPECT_EQ(body % block, 0u) << out;
  EXPECT_TRUE(lines[body].starts_with("Zeit: ") && lines[body].ends_with(" s ")) << lines[body];
  EXPECT_EQ(lines[body + 1], "----------");
  for (size_t at = 0; at + block <= body; at += block) {
    std::vector<PrintedMember> q;
    for (size_t i = 0; i < 4; ++i) {
      PrintedMember m;
      m.member = lines[at + 2 * i];
      const std::string& factors = lines[at + 2 * i + 1];
      const std::string dot = " \u00B7 ";
      const size_t dot_at = factors.find(dot);
      EXPECT_TRUE(factors.starts_with("  = ") && dot_at != std::string::npos) << factors;
      if (dot_at == std::string::npos) return quadruplets;
      m.f = static_cast<uint32_t>(std::stoul(factors.substr(4, dot_at - 4)));
      m.cofactor = factors.substr(dot_at + dot.size());
      q.push_back(m);
    }
    if (block == 9) {
      EXPECT_EQ(lines[at + 8], "");
    }
    quadruplets.push_back(q);
  }
  return quadruplets;
}

bool is_prime(uint32_t p) {
  Mpz z;
  mpz_set_ui(z, p);
  return mpz_probab_prime_p(z, 30) != 0;
}

// The conditions of an accepted member, each checked on its own.
void verify_member(const PrintedMember& m, uint32_t min_divisor, uint32_t max_divisor) {
  SCOPED_TRACE(m.member);
  Mpz member(m.member.c_str());
  Mpz cofactor(m.cofactor.c_str());
  const uint32_t hi = std::min<uint32_t>(max_divisor, 32767);
  const uint32_t lo = std::min(min_divisor, hi);
  EXPECT_TRUE(is_prime(m.f));
  EXPECT_TRUE(m.f >= lo && m.f <= hi);
  for (uint32_t p = std::max<uint32_t>(lo, 2); p < m.f; ++p) {
    EXPECT_FALSE(is_prime(p) && mpz_divisible_ui_p(member, p)) << "smaller prime " << p;
  }
  Mpz product;
  mpz_mul_ui(product, cofactor, m.f);
  EXPECT_EQ(mpz_cmp(product, member), 0) << "q = member / f";
  for (uint32_t p = m.f; p <= 512; ++p) EXPECT_FALSE(is_prime(p) && mpz_divisible_ui_p(cofactor, p)) << p;
  EXPECT_TRUE(gmp_is_psp2(cofactor));
  int table_primes = 0;
  for (uint32_t p : reference::sieving_primes()) table_primes += mpz_divisible_ui_p(member, p) != 0;
  EXPECT_EQ(table_primes, 1);
}

void verify_quadruplet(const std::vector<PrintedMember>& q, uint32_t min_divisor, uint32_t max_divisor) {
  Mpz n(q[0].member.c_str());
  for (int i = 0; i < 4; ++i) {
    Mpz expected;
    mpz_add_ui(expected, n, reference::MEMBER_STEPS[i]);
    EXPECT_EQ(q[i].member, mpz_text(expected));
    verify_member(q[i], min_divisor, max_divisor);
  }
  EXPECT_EQ(mpz_fdiv_ui(n, 10), 1u);
}

// ---- Brute force for numbers below 2^63: factor every member by trial division.

uint64_t powmod(uint64_t b, uint64_t e, uint64_t m) {
  unsigned __int128 r = 1, x = b % m;
  for (; e; e >>= 1) {
    if (e & 1) r = r * x % m;
    x = x * x % m;
  }
  return static_cast<uint64_t>(r);
}

// The distinct sieving primes (3, and 7 to 29,005,549) dividing m.
int table_prime_count(uint64_t m, const std::vector<uint32_t>& primes) {
  int count = 0;
  for (uint32_t p : primes) {
    if (uint64_t{p} * p > m) break;
    if (m % p == 0) {
      ++count;
      while (m % p == 0) m /= p;
    }
  }
  if (m > 1 && m <= reference::TABLE_LIMIT && m != 5) ++count;  // what is left is a prime
  return count;
}

// The conditions in the order cheapest first; factoring comes last.
bool member_accepted(uint64_t m, uint32_t lo, uint32_t hi, const std::vector<uint32_t>& primes) {
  uint32_t f = 0;
  for (uint32_t p : primes) {
    if (p > hi) break;
    if (p >= lo && m % p == 0) {
      f = p;
      break;
    }
  }
  if (f == 0) return false;
  const uint64_t q = m / f;
  for (uint32_t p : primes) {
    if (p >= 512) break;
    if (p >= f && q % p == 0) return false;
  }
  return q % 2 == 1 && q >= 3 && powmod(2, q - 1, q) == 1 && table_prime_count(m, primes) == 1;
}

}  // namespace

TEST(Cli, DefaultSearchPrintsTheFirstQuadruplet) {
  const Outcome o = run_cli({});
  EXPECT_EQ(o.status, 0);
  // Standard error holds the closing line alone, which says where to go on.
  EXPECT_EQ(without_closing_line(o.err), "");
  EXPECT_TRUE(closing_line(o.err).starts_with("norvane-cli: found 1 of 1: 53 windows, 53000000 numbers, "))
      << o.err;
  EXPECT_TRUE(closing_line(o.err).ends_with("; searched up to " + std::string(92, '1') +
                                            "64509089; continue with --start " + std::string(92, '1') + "64509090"))
      << o.err;
  const std::vector<std::string> lines = split_lines(o.out);
  ASSERT_EQ(lines.size(), 10u) << o.out;
  const std::vector<std::string> known = known_quadruplet("default-search");
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8), known);
  const auto quadruplets = parse_output(o.out, 1);
  ASSERT_EQ(quadruplets.size(), 1u);
  verify_quadruplet(quadruplets[0], 3, 10000);
}

// From a small start, every n up to the last quadruplet printed is checked by
// factoring its members: the program prints exactly the accepted ones.
TEST(Cli, SmallStartsFindExactlyTheAcceptedCandidates) {
  struct Case {
    std::vector<std::string> args;
    uint64_t origin;
    uint32_t min, max;
    int wanted;
  };
  const Case cases[] = {
      {{"--start", "1000000000", "--count", "3"}, 1000000000, 3, 10000, 3},
      {{"--start=12345678901", "--max-divisor=1000", "--min-divisor=100", "--count=2"}, 12345678910, 100, 1000, 2},
  };
  const std::vector<uint32_t>& primes = reference::sieving_primes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const Outcome o = run_cli(c.args);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(without_closing_line(o.err), "");
    const auto quadruplets = parse_output(o.out, c.wanted);
    ASSERT_EQ(quadruplets.size(), size_t(c.wanted));
    std::vector<uint64_t> printed;
    for (const auto& q : quadruplets) {
      verify_quadruplet(q, c.min, c.max);
      printed.push_back(std::stoull(q[0].member));
    }
    const uint32_t hi = std::min<uint32_t>(c.max, 32767);
    const uint32_t lo = std::min(c.min, hi);
    std::vector<uint64_t> accepted;
    for (uint64_t n = c.origin + 1; n <= printed.back(); n += 10) {
      bool all = true;
      for (int step : reference::MEMBER_STEPS) all = all && member_accepted(n + step, lo, hi, primes);
      if (all) accepted.push_back(n);
    }
    EXPECT_EQ(accepted, printed);
  }
}

TEST(Cli, WindowLimitEndsLikeAnAbort) {
  struct Case {
    std::vector<std::string> args;
    std::string notes;  // on standard error before the closing line
    std::string searched;  // the end of the closing line
  };
  const Case cases[] = {
      // The default quadruplet lies 54 windows on.
      {{"--max-windows", "1"}, "",
       "searched up to " + std::string(93, '1') + "2111109; continue with --start " + std::string(93, '1') + "2111110"},
      // Negative numbers pass nothing.
      {{"--start", "-100000000000", "--max-windows", "2"},
       "norvane-cli: note: --start is negative: no quadruplet lies below zero\n",
       "searched up to -99998000001; continue with --start -99998000000"},
      // Starts are moved up to a multiple of 10, short ones replaced; the start to go
      // on with is never short.
      {{"--start", "99999995", "--max-windows=1", "--count", "5", "--min-divisor", "9000"},
       "norvane-cli: note: --start '99999995' is shorter than 10 characters: the search starts from 100000000\n",
       "searched up to 100999999; continue with --start 0101000000"},
  };
  for (const Case& c : cases) {
    const Outcome o = run_cli(c.args);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(without_closing_line(o.err), c.notes);
    EXPECT_TRUE(closing_line(o.err).starts_with("norvane-cli: stopped by --max-windows: ")) << o.err;
    EXPECT_TRUE(closing_line(o.err).ends_with(c.searched)) << o.err;
    const std::vector<std::string> lines = split_lines(o.out);
    ASSERT_EQ(lines.size(), 2u) << o.out;
    EXPECT_TRUE(lines[0].starts_with("Zeit: ") && lines[0].ends_with(" s ")) << lines[0];
    EXPECT_EQ(lines[1], "----------");
  }
}

TEST(Cli, BadInputPrintsTheMessageAndNothingElse) {
  struct Case {
    std::vector<std::string> args;
    const char* message;  // the first line on stderr
  };
  const Case cases[] = {
      {{"--max-divisor", "abc"}, "norvane-cli: --max-divisor: 'abc' is not a whole number"},
      {{"--min-divisor", "1 2"}, "norvane-cli: --min-divisor: '1 2' is not a whole number"},
      {{"--max-divisor", "y", "--min-divisor", "1 2"}, "norvane-cli: --max-divisor: 'y' is not a whole number"},
      {{"--min-divisor", "1.55e1"}, "norvane-cli: --min-divisor: '1.55e1' is not a whole number"},
      {{"--count", "0"}, "norvane-cli: --count: '0' is not a whole number from 1 to 100"},
      {{"--count", "101"}, "norvane-cli: --count: '101' is not a whole number from 1 to 100"},
      {{"--count", "two"}, "norvane-cli: --count: 'two' is not a whole number from 1 to 100"},
      {{"--max-windows", "-1"}, "norvane-cli: --max-windows: '-1' is not a whole number from 0 to 10^12"},
      {{"--max-windows", "2e12"}, "norvane-cli: --max-windows: '2e12' is not a whole number from 0 to 10^12"},
      {{"--threads", "0"}, "norvane-cli: --threads: '0' is not a whole number from 1 to 1024"},
      {{"--checkpoint-interval", "0"},
       "norvane-cli: --checkpoint-interval: '0' is not a number of seconds from 0.001 to 10^9"},
      {{"--format", "xml"}, "norvane-cli: --format: 'xml' is neither text nor jsonl"},
      {{"--frobnicate"}, "norvane-cli: The following argument was not expected: --frobnicate"},
      {{"extra"}, "norvane-cli: The following argument was not expected: extra"},
      {{"--start"}, "norvane-cli: --start: 1 required TEXT missing"},
      {{"--output", ""}, "norvane-cli: --output: the file name is empty"},
      {{"--checkpoint", ""}, "norvane-cli: --checkpoint: the file name is empty"},
      {{"--resume", ""}, "norvane-cli: --resume: the file name is empty"},
      {{"--start-file", ""}, "norvane-cli: --start-file: the file name is empty"},
      {{"--sieve-depth", "deep"},
       "norvane-cli: --sieve-depth: 'deep' is neither auto nor table nor a whole number from 29005550 to 10^19 (above "
       "the table's largest prime)"},
      {{"--sieve-depth", "29005549"},
       "norvane-cli: --sieve-depth: '29005549' is neither auto nor table nor a whole number from 29005550 to 10^19 "
       "(above the table's largest prime)"},
      {{"--sieve-depth", "1.5e1"},
       "norvane-cli: --sieve-depth: '1.5e1' is neither auto nor table nor a whole number from 29005550 to 10^19 "
       "(above the table's largest prime)"},
      {{"--sieve-depth", "10^30"},
       "norvane-cli: --sieve-depth: '10^30' is neither auto nor table nor a whole number from 29005550 to 10^19 "
       "(above the table's largest prime)"},
      {{"--sieve-memory", "0"},
       "norvane-cli: --sieve-memory: '0' is not a size from 1M to 1P (bytes, or with K, M, G, T, P)"},
      {{"--sieve-memory", "1.5G"},
       "norvane-cli: --sieve-memory: '1.5G' is not a size from 1M to 1P (bytes, or with K, M, G, T, P)"},
      {{"--sieve-memory", "99999999999T"},
       "norvane-cli: --sieve-memory: '99999999999T' is not a size from 1M to 1P (bytes, or with K, M, G, T, P)"},
  };
  for (const Case& c : cases) {
    const Outcome o = run_cli(c.args);
    EXPECT_EQ(o.status, 2) << c.message;
    EXPECT_EQ(o.out, "") << c.message;
    EXPECT_EQ(o.err, std::string(c.message) + "\nTry 'norvane-cli --help' for more information.\n");
  }
}

// A largest divisor above 32767 searches as 32767, and says so.
TEST(Cli, DivisorAboveTheCapIsNoted) {
  const Outcome capped = run_cli({"--start", "1000000000", "--max-divisor", "40000"});
  const Outcome plain = run_cli({"--start", "1000000000", "--max-divisor", "32767"});
  EXPECT_EQ(capped.status, 0);
  EXPECT_EQ(without_closing_line(capped.err),
            "norvane-cli: note: --max-divisor 40000 is above 32767: the small divisor is searched up to 32767\n");
  EXPECT_EQ(without_time_line(capped.out), without_time_line(plain.out));
}

TEST(Cli, HelpAndVersion) {
  const Outcome help = run_cli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: norvane-cli"), std::string::npos) << help.out;
  for (const char* option :
       {"--start", "--start-file", "--max-divisor", "--min-divisor", "--count", "--max-windows", "--threads",
        "--sieve-depth", "--sieve-memory", "--output", "--checkpoint", "--checkpoint-interval", "--resume", "--format",
        "--quiet", "--progress", "exactly one of the 1,799,999 table primes", "estimate", "base-2 pseudoprime",
        "not shorten one"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_EQ(help.err, "");
  // -h is --help, as every tool takes it.
  const Outcome short_help = run_cli({"-h"});
  EXPECT_EQ(short_help.status, 0);
  EXPECT_EQ(short_help.out, help.out);
  const Outcome version = run_cli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("norvane-cli ")) << version.out;
  EXPECT_EQ(version.err, "");
}

// Ctrl-C ends the run at its next check with the end lines and status 130; a
// second Ctrl-C ends the program at once.
TEST(Cli, InterruptAbortsTheRun) {
  const auto wait_then_interrupt = [](int presses) {
    return [presses](pid_t pid) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      for (int i = 0; i < presses; ++i) kill(pid, SIGINT);
    };
  };
  const Outcome once = run_cli({"--count", "100"}, wait_then_interrupt(1));
  EXPECT_EQ(once.status, 130);
  EXPECT_EQ(without_closing_line(once.err), "");
  EXPECT_TRUE(closing_line(once.err).starts_with("norvane-cli: interrupted (SIGINT): ")) << once.err;
  const std::vector<std::string> lines = split_lines(once.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines[lines.size() - 2].starts_with("Zeit: "));
  EXPECT_EQ(lines.back(), "----------");

  const Outcome twice = run_cli({"--count", "100"}, wait_then_interrupt(2));
  EXPECT_EQ(twice.status, 130);
}

// A start of 200,000 digits, given in a file: its table build polls the stop flag
// between short blocks and each of its Fermat tests (about twenty minutes) polls it
// as it goes, so Ctrl-C ends the run at once wherever it lands. The deadline only
// keeps a broken abort from hanging the suite.
TEST(Cli, InterruptStopsAHugeStartAtOnce) {
  ScratchDirectory dir;
  const std::string start = dir.path("start.txt");
  write_file(start, std::string(199999, '3') + "0\n");
  bool ended = false;
  const Outcome o = run_cli({"--start-file", start, "-t", "1"}, [&](pid_t pid) {
    // By then the table (a few seconds) is built and a Fermat test runs; either polls.
    std::this_thread::sleep_for(std::chrono::seconds(15));
    kill(pid, SIGINT);
    for (int i = 0; i < 600 && !ended; ++i) {
      siginfo_t info{};
      ended = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended) kill(pid, SIGKILL);
  });
  EXPECT_TRUE(ended) << "still running a minute after Ctrl-C";
  EXPECT_EQ(o.status, 130) << o.err;
  EXPECT_TRUE(closing_line(o.err).starts_with("norvane-cli: interrupted (SIGINT): 0 windows, ")) << o.err;
  const std::vector<std::string> lines = split_lines(o.out);
  ASSERT_EQ(lines.size(), 2u) << o.out;
  EXPECT_TRUE(lines[0].starts_with("Zeit: "));
}

// On a terminal, stderr shows the progress while the search runs and erases it
// at the end; stdout is not affected.
TEST(Cli, ProgressOnATerminal) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string terminal_text;
  // Windows made to take 100 ms or so, so that the run lasts long enough to show it.
  const Outcome o = run_cli(
      {"--max-windows", "8"},
      [&](pid_t) {
        close(slave);
        char buffer[4096];
        for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) terminal_text.append(buffer, n);
      },
      slave, {"NORVANE_TEST_WORKER_DELAY_US=200000"});
  close(master);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(split_lines(o.out).size(), 2u) << o.out;
  EXPECT_NE(terminal_text.find(" windows, "), std::string::npos) << terminal_text;
  EXPECT_NE(terminal_text.find(" numbers, "), std::string::npos) << terminal_text;
  EXPECT_NE(terminal_text.find(" found, "), std::string::npos) << terminal_text;
  // The progress line is erased before the closing line is written.
  EXPECT_NE(terminal_text.find("\r\033[Knorvane-cli: stopped by --max-windows: 8 windows, "), std::string::npos)
      << terminal_text;
}

// Every thread count gives the output of one thread, byte for byte but for the
// time line, and the same exit status; also with workers slowed down at random
// (three threads, once plain and once slowed).
TEST(Cli, ThreadsGiveTheOutputOfOneThread) {
  const std::vector<std::vector<std::string>> cases = {
      {},                                                                 // the default search
      {"--start", std::string(199, '1') + "0", "--count", "2", "--max-windows", "4"},  // 200 digits, limited
      {"--start", "0999183000", "--count", "100", "--max-windows", "2"},  // a find on the window border
      {"--start", "1000000000", "--count", "3"},
      {"--start", "1000000000", "--count", "100"},
      {"--start", "0999000000"},  // the first find in the last window of a first chunk
      {"--start", "1000000000", "--max-divisor", "abc"},  // bad input
  };
  for (const std::vector<std::string>& args : cases) {
    std::string name;
    for (const std::string& a : args) name += a.substr(0, 24) + " ";
    SCOPED_TRACE(name);
    std::vector<std::string> one_thread = args;
    one_thread.insert(one_thread.end(), {"--threads", "1"});
    const Outcome single = run_cli(one_thread);
    const std::pair<const char*, bool> runs[] = {{"2", false}, {"3", false}, {"3", true}, {"8", false}};
    for (const auto& [threads, slowed] : runs) {
      SCOPED_TRACE(std::string(threads) + (slowed ? " threads, slowed" : " threads"));
      std::vector<std::string> threaded = args;
      threaded.insert(threaded.end(), {"-t", threads});
      const Outcome o = run_cli(threaded, {}, -1,
                                slowed ? std::vector<std::string>{"NORVANE_TEST_WORKER_DELAY_US=3000"}
                                       : std::vector<std::string>{});
      EXPECT_EQ(without_time_line(o.out), without_time_line(single.out));
      // Standard error but for the closing line and the note on threads beyond the cores.
      std::string err;
      for (const std::string& line : split_lines(without_closing_line(o.err)))
        if (line.find("note: --threads ") == std::string::npos) err += line + "\n";
      EXPECT_EQ(err, without_closing_line(single.err));
      EXPECT_EQ(o.status, single.status);
    }
  }
}
