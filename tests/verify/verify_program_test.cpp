// norvane-verify as a user runs it: on what norvane-cli wrote, as text and as JSON
// lines; one digit changed; certificates made, found again and tampered with;
// and its refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/cli_support.h"

namespace {

// Runs norvane-verify on files in a scratch directory and checks its exit status and its messages.
// default_results first lets norvane-cli write a real results file, which the tests then verify as
// it is, with a digit changed, or with certificates beside it. The statuses expected are 0 when
// all finds hold, 1 when a find fails or is not proved, and 2 when the input cannot be used. Each
// test has its own directory, so certificates made in one are not found by another.
Outcome run_verify(const std::vector<std::string>& args) { return run_program(NORVANE_VERIFY_PATH, args); }

// The results file of the default search for two quadruplets, in `format`.
std::string default_results(const ScratchDirectory& dir, const std::string& format) {
  const std::string path = dir.path("finds." + format);
  const Outcome o = run_cli({"--count", "2", "--format", format, "-o", path, "-q"});
  EXPECT_EQ(o.status, 0) << o.err;
  return path;
}

}  // namespace

TEST(VerifyProgram, AcceptsWhatTheSearchWrote) {
  ScratchDirectory dir;
  for (const std::string format : {"text", "jsonl"}) {
    const std::string results = default_results(dir, format);
    const Outcome o = run_verify({results});
    EXPECT_EQ(o.status, 0) << format << "\n" << o.out << o.err;
    const std::vector<std::string> lines = split_lines(o.out);
    // One line for each of the two finds and one for the summary; the lines are indexed below, so
    // a different number has to stop the test here.
    ASSERT_EQ(lines.size(), 3u) << o.out;
    EXPECT_TRUE(lines[0].starts_with("find 1 (line 1, n = 1111111111\u20261164509081 (100 digits)): holds")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(": holds")) << lines[1];
    EXPECT_EQ(lines[2], results + ": 2 finds: all hold");
  }
}

TEST(VerifyProgram, NamesTheFindAndMemberOfAChangedDigit) {
  ScratchDirectory dir;
  const std::string results = default_results(dir, "text");
  std::vector<std::string> lines = split_lines(read_file(results));
  // The second find starts on line 10 (eight lines and a blank per find); its n+6
  // is on line 14.
  std::string& member = lines[13];
  // Position 50 lies in the middle of a number of about 100 digits. Its length, first and last
  // digit stay, so the line still reads as a member and the run ends with status 1 for a failed
  // check, not 2 for an unreadable file.
  member[50] = member[50] == '3' ? '4' : '3';
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  write_file(results, text);

  const Outcome o = run_verify({results});
  EXPECT_EQ(o.status, 1) << o.out << o.err;
  EXPECT_NE(o.out.find("find 2 (line 10, n = "), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("): n+6: the member is not n+6\n"), std::string::npos) << o.out;
  EXPECT_TRUE(o.out.ends_with(results + ": 2 finds: 1 fails\n")) << o.out;
}

TEST(VerifyProgram, ProvesMakesCertificatesOnceAndChecksThemAfter) {
  ScratchDirectory dir;
  const std::string results = default_results(dir, "jsonl");
  const std::string first = results + ".find-1.primecert";

  // The first run finds no certificates and writes one file per find next to the results, named
  // after the number of the find.
  Outcome o = run_verify({"--prove", results});
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("holds; proved: certificates made and checked in "), std::string::npos) << o.out;
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_TRUE(std::filesystem::exists(results + ".find-2.primecert"));
  EXPECT_TRUE(o.out.ends_with(": 2 finds: all hold and are proved\n")) << o.out;

  // The same command again must take the other path: the message now says that the certificates in
  // the file check, not that they were made.
  o = run_verify({"--prove", results});
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("proved: the certificates in '" + first + "' check"), std::string::npos) << o.out;

  // The first number of the certificate of n+6 changed: it no longer proves its q.
  std::string certificate = read_file(first);
  // The entry of n does not start with this line break and bracket, so the first match is n+2 and
  // the second n+6.
  size_t at = certificate.find("\n [");  // n+2's entry
  at = certificate.find("\n [", at + 1);   // n+6's entry
  at = certificate.find("[[", at);
  // The new digit is 9, or 8 where a 9 stood, so it always differs and never makes a leading zero.
  // The file stays well formed and only the proof fails.
  certificate[at + 2] = certificate[at + 2] == '9' ? '8' : '9';
  write_file(first, certificate);
  o = run_verify({"--prove", results});
  EXPECT_EQ(o.status, 1) << o.out << o.err;
  EXPECT_NE(o.out.find("not proved: the certificate of n+6 in '" + first + "' does not prove q prime"),
            std::string::npos)
      << o.out;
  // Only the certificate of the first find was touched, so the second still counts as proved.
  EXPECT_TRUE(o.out.ends_with(": 2 finds: 1 not proved\n")) << o.out;

  // A GP command in place of the certificates: if the file were evaluated instead of just read, it
  // would create the file "evaluated", whose absence is checked below.
  write_file(first, "system(\"touch " + dir.path("evaluated") + "\")\n");
  o = run_verify({"--prove", results});
  EXPECT_EQ(o.status, 1) << o.out << o.err;
  EXPECT_NE(o.out.find("is not a file of certificates"), std::string::npos) << o.out;
  EXPECT_FALSE(std::filesystem::exists(dir.path("evaluated")));
}

TEST(VerifyProgram, RefusesBadInputWithTheHint) {
  ScratchDirectory dir;
  write_file(dir.path("stray.txt"), "hello\n");
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Errors in the command line end with the hint to --help, errors in the file do not. The last
  // case names a file that is itself unreadable as results, yet the complaint expected is the one
  // about the option.
  const std::vector<Case> cases = {
      {{}, "norvane-verify: RESULTS is required\nTry 'norvane-verify --help' for more information.\n"},
      {{dir.path("none.txt")}, "norvane-verify: cannot read '" + dir.path("none.txt") + "': No such file or directory\n"},
      {{dir.dir()}, "norvane-verify: '" + dir.dir() + "' is not a regular file\n"},
      {{dir.path("stray.txt")}, "norvane-verify: '" + dir.path("stray.txt") +
                                    "', line 1: 'hello' is neither a find nor a line the search writes\n"},
      {{"--max-divisor", "1e4", dir.path("stray.txt")},
       "norvane-verify: --max-divisor: '1e4' is not a whole number\nTry 'norvane-verify --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = run_verify(c.args);
    EXPECT_EQ(o.status, 2) << c.error;
    // The whole error output is compared, so an additional line would fail the case too.
    EXPECT_EQ(o.err, c.error);
  }
  const Outcome help = run_verify({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Exit status: 0 when every find holds"), std::string::npos);
}
