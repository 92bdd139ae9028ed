// norvane-verify: checks the finds of a results file apart from the search, and
// proves their cofactors prime.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>

#include "verify/verification.h"

namespace {

// Reads the command line, fills a VerifyRequest and hands it to verify_results, whose return value
// becomes the exit status. Anything wrong with the arguments ends in refuse before that call, so
// bad usage is reported without starting a verification. The divisors pass through read_whole and
// then divisor_bounds, which brings them into the range the checks use.
const char* const PROGRAM = "norvane-verify";

const char* const DESCRIPTION =
    "Check every find of a results file of norvane-cli (its text lines or JSON lines)\n"
    "against the rule of an almost-prime quadruplet, with the arithmetic library alone,\n"
    "apart from the search's own code; with --prove, prove each cofactor prime.";

const char* const FOOTER =
    "\n"
    "For each member n, n+2, n+6, n+8 of a find: that it is that member, that f * q is\n"
    "it, that f is a table prime (3, or 7 to 29,005,549) within the run's divisor range\n"
    "(give the run's --min-divisor and --max-divisor; the same rules apply: the\n"
    "largest acts as 1000 to 32767), that exactly one table prime divides it, that q has\n"
    "no prime factor from f to 512, and that q is a Baillie-PSW probable prime; and that\n"
    "n ends in 1. A line on standard output names each find and, for one that fails,\n"
    "the member and the condition.\n"
    "\n"
    "--prove proves the four cofactors of every find that holds prime by elliptic-curve\n"
    "primality proving (PARI/GP's primecert) and checks each certificate\n"
    "(primecertisvalid). They are saved beside the results file, one file per find:\n"
    "RESULTS.find-K.primecert for its K-th find, a GP vector of [q, certificate]. A\n"
    "certificate file that exists already is checked, not made again.\n"
    "\n"
    "Exit status: 0 when every find holds (and is proved, with --prove), 1 when a find\n"
    "fails a check or is not proved, 2 on bad input or an error.\n";

std::string help_hint() { return std::string("Try '") + PROGRAM + " --help' for more information."; }

// Returns the exit status as well as printing, so main can leave with a single return statement.
int refuse(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%s\n", PROGRAM, message.c_str(), help_hint().c_str());
  return VERIFY_ERROR;
}

// A divisor option's whole number, or nothing.
bool read_whole(const std::string& text, int64_t& value) {
  const char* end = text.data() + text.size();
  // from_chars skips no blanks and takes no "+". It stops at the first character that does not
  // fit, so "12x" fails the end test below, while empty or overflowing text sets the error. "-5"
  // is accepted here and later raised to 3 by divisor_bounds.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

}  // namespace

int main(int argc, char** argv) {
  std::string results;
  // Kept as text so that read_whole, not the parser, decides what a whole number is; the defaults
  // take the same path.
  std::string min_divisor = "3";
  std::string max_divisor = "10000";
  bool prove = false;

  CLI::App app(DESCRIPTION, PROGRAM);
  // Must come before the options are added, since each copies these defaults when it is made. A
  // repeated option then counts with its last value.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.set_help_flag("-h,--help", "show this help and exit");
  // NORVANE_VERSION has to be a string literal, because it is joined to the blank before it at
  // compile time.
  app.set_version_flag("--version", std::string(PROGRAM) + " " NORVANE_VERSION, "show the version and exit");
  app.footer(FOOTER);
  app.get_formatter()->column_width(30);
  app.add_option("RESULTS", results, "the results file (text or JSON lines)")->type_name("FILE")->required();
  app.add_option("--min-divisor", min_divisor, "the run's smallest small divisor (3)")->type_name("N");
  app.add_option("--max-divisor", max_divisor, "the run's largest small divisor (10000)")->type_name("N");
  app.add_flag("--prove", prove, "prove each cofactor prime (PARI/GP)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // The parser raises these as errors with exit code 0, and app.exit prints their text. Real
    // errors go through refuse instead, so that they end with VERIFY_ERROR and not one of the
    // parser's own codes.
    if (e.get_exit_code() == 0) return app.exit(e);  // --help or --version
    return refuse(e.what());
  }

  int64_t smallest = 0;
  int64_t largest = 0;
  if (!read_whole(min_divisor, smallest)) return refuse("--min-divisor: '" + min_divisor + "' is not a whole number");
  if (!read_whole(max_divisor, largest)) return refuse("--max-divisor: '" + max_divisor + "' is not a whole number");
  // required() asks for the argument to be present, which an empty string can still satisfy.
  if (results.empty()) return refuse("RESULTS: the path is empty");
  VerifyRequest request;
  request.results = results;
  // Out-of-range numbers are adjusted rather than refused: 500 as the largest acts as 1000.
  request.divisors = divisor_bounds(smallest, largest);
  request.prove = prove;
  return verify_results(PROGRAM, request, stdout);
}
