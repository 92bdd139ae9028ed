// The console's command line: options, checks and help text (CLI11).
#include "cli/options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <span>
#include <thread>
#include <vector>

#include "cli/number_text.h"
#include "cli/start_number.h"

namespace {

const char* const DESCRIPTION =
    "Search for almost-prime quadruplets n, n+2, n+6, n+8 above a start number and\n"
    "write each one found, as the search window does, to standard output.";

// The line breaks are set by hand. The limits quoted here, such as the range of --sieve-depth, are
// enforced by the table of run arguments, so a change there has to be repeated in this text.
const char* const FOOTER =
    "\n"
    "Each find is written as the window writes it: every member, then \"  = f · q\";\n"
    "with --format jsonl, one JSON object per quadruplet (n, each member's f and q,\n"
    "its window and the seconds since the start) and one closing object with the\n"
    "run's totals and how it ended. --output FILE receives the same, each find\n"
    "synced to the disk before the search goes on. --checkpoint FILE keeps the run's\n"
    "arguments and the first window not yet finished, rewritten atomically every\n"
    "--checkpoint-interval seconds and at every stop; --resume FILE goes on from\n"
    "there with those arguments, cutting --output back to what the checkpoint\n"
    "recorded, so that no find is lost or written twice; a new --max-windows there\n"
    "extends or shortens the run. Given twice, an option takes its last value.\n"
    "Numbers are whole numbers in decimal, or written as 2.5e10 or 10^10.\n"
    "\n"
    "What is accepted: n ends in 1 and each member n, n+2, n+6, n+8 is divisible by\n"
    "exactly one of the 1,799,999 table primes (3, and 7 to 29,005,549); its least\n"
    "prime factor f lies from --min-divisor to --max-divisor (any whole numbers: a\n"
    "largest below 1000 acts as 1000 and one above 32767 as 32767, a smallest below\n"
    "3 as 3); q = member / f has no prime factor from f to 512; and q passes the\n"
    "base-2 Fermat test. Below 29,005,549 times the largest divisor searched (about\n"
    "3*10^11 for 10000) a member whose cofactor is itself a table prime is divisible\n"
    "by two table primes and is not reported. A divisor range must hold four primes\n"
    "other than 5, or 3 and two others (a prime above 5 divides one member at most,\n"
    "3 two, 5 none): one that cannot is refused. The start is a decimal number,\n"
    "moved up to a multiple of 10; one shorter than 10 characters becomes 100000000.\n"
    "A start too long for the command line is read with --start-file (trailing\n"
    "newlines and blanks ignored).\n"
    "\n"
    "The deep sieve (--sieve-depth auto, or P from 29005550 to 10^19) drops the hits\n"
    "whose members have a prime factor above the table's primes, up to the depth,\n"
    "before their Fermat tests; auto sieves as deep as that saves time, within\n"
    "--sieve-memory. It never drops a prime cofactor; the one difference from the\n"
    "table-only run (table) is that a cofactor that has a prime factor between\n"
    "29,005,549 and the depth yet passes the base-2 Fermat test\n"
    "(a base-2 pseudoprime) is not reported.\n"
    "\n"
    "Each thread searches windows of its own, and a window's Fermat tests grow with\n"
    "the square of the start's length and more: from a 10^4-digit start a window is\n"
    "about 20 minutes of Fermat tests, from 3*10^4 digits about 7 hours. More\n"
    "threads search more windows at once but do not shorten one, so\n"
    "--max-windows 1 runs on one core.\n"
    "\n"
    "The progress line on standard error shows windows and numbers searched, the\n"
    "rate, hits (and those the deep sieve left, with its depth), Fermat tests,\n"
    "finds, the elapsed time and an estimate of the time to the wanted count or,\n"
    "sooner, to --max-windows (from the measured rates; only an estimate).\n"
    "\n"
    "Ctrl-C, SIGTERM and SIGHUP end the search with its time lines, the checkpoint\n"
    "written; a second one ends the program at once. The closing line on standard\n"
    "error names the last number searched and the --start that continues from it\n"
    "(after the last quadruplet written when the stop came inside its window), so\n"
    "that the continued run writes no find twice.\n"
    "--quiet leaves only the finds on standard output and only errors on standard\n"
    "error; --progress shows the progress line even when standard error is not a\n"
    "terminal, then as one line a minute.\n"
    "Exit status: 0 when the wanted count was found, 1 when the search was stopped\n"
    "by --max-windows, 2 on an error, 128 + the signal's number when stopped by one\n"
    "(130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP).\n";

// A whole number from lo to hi for a process option (its name in the message).
int32_t bounded_option(const std::string& option, const std::string& text, int32_t lo, int32_t hi) {
  const std::optional<int64_t> value = read_whole_number(text);
  // The bounds are compared in 64 bits before the cast below; narrowed first, 4294967297 would
  // pass as 1.
  if (!value || *value < lo || *value > hi)
    throw UsageError(option + ": '" + text + "' is not a whole number " +
                     range_text(std::to_string(lo), std::to_string(hi)));
  return static_cast<int32_t>(*value);
}

// Seconds between checkpoints: from a millisecond to 10^9 s.
double interval_option(const std::string& text) {
  const std::optional<double> value = read_decimal_number(text);
  // read_decimal_number has already refused infinities and NaN, so two comparisons settle the
  // range.
  if (!value || *value < 1e-3 || *value > 1e9)
    throw UsageError("--checkpoint-interval: '" + text + "' is not a number of seconds " + range_text("0.001", "10^9"));
  return *value;
}

// A file option's name: never empty, which no file has.
std::string file_option(const std::string& option, const std::string& text) {
  // Options uses an empty name to mean that no file was asked for, so an empty --checkpoint or
  // --resume would otherwise be ignored without a word.
  if (text.empty()) throw UsageError(option + ": the file name is empty");
  return text;
}

}  // namespace

std::string help_hint(const std::string& program) {
  return "Try '" + program + " --help' for more information.";
}

// Works in two passes. CLI11 first only collects texts and flags; then the texts are checked and
// stored, the run's arguments in table order whatever their order on the command line. A value
// that fails its check leaves as a UsageError that starts with the option's name.
std::optional<Options> parse_options(const std::string& program, int argc, const char* const* argv) {
  Options options;
  // hardware_concurrency may return 0 when the number of cores is unknown; one thread is the least
  // that can run.
  options.threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  const std::span<const RunArgument> table = run_argument_table();
  // CLI11 keeps a reference to each element until parse has run, so the vector gets its full size
  // here and must not grow afterwards.
  std::vector<std::string> run_texts(table.size());  // the run options' texts, as given
  std::string start_file;
  // Kept as text, like the interval below, so that the console's own number syntax applies instead
  // of CLI11's conversion: "--threads 2^3" means 8. The defaults pass through the same checks as
  // typed values.
  std::string threads = std::to_string(options.threads);
  std::string interval = "60";

  CLI::App app(DESCRIPTION, program);
  // An option given again takes its last value, as scripts that append overrides expect.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.set_help_flag("-h,--help", "show this help and exit");
  app.set_version_flag("--version", program + " " NORVANE_VERSION, "show the version and exit");
  app.footer(FOOTER);
  app.get_formatter()->column_width(34);
  // The run's options come from the table alone, so a new row there appears on the command line
  // and in the help without a change here.
  for (size_t i = 0; i < table.size(); ++i) {
    const RunArgument& row = table[i];
    // CLI11 takes the short and long names in one string, such as "-o,--output"; a row without a
    // short name gives just "--count".
    const std::string names = row.short_name ? std::string(row.short_name) + "," + option_name(row) : option_name(row);
    app.add_option(names, run_texts[i], help_line(row))->type_name(row.type_name);
    // Registered inside the loop so that the help lists it directly after --start. It has no row
    // of its own, and its value is handled separately after the table's options.
    if (std::string(row.name) == "start")
      app.add_option("--start-file", start_file, "read the start number from FILE (-: stdin)")->type_name("FILE");
  }
  app.add_option("-t,--threads", threads,
                 "worker threads, from 1 to 1024 (" + std::to_string(options.threads) + ": the cores)")
      ->type_name("N");
  // Bound straight to the field, which stays empty when the option is absent; an empty name that
  // was really typed is caught at the end.
  app.add_option("--checkpoint", options.checkpoint, "keep the run's state in FILE (see below)")->type_name("FILE");
  app.add_option("--checkpoint-interval", interval, "checkpoint every S, from 0.001 to 10^9 (60)")->type_name("S");
  app.add_option("--resume", options.resume, "continue the run of checkpoint FILE")->type_name("FILE");
  app.add_flag("-q,--quiet", options.quiet, "only finds on stdout, no notes or progress");
  app.add_flag("--progress", options.progress, "progress also when stderr is no terminal");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help and --version by exceptions too, told from real errors by their exit
    // code of 0. Its exit function prints the answer and returns, so the process goes on and the
    // caller sees an empty result.
    if (e.get_exit_code() == 0) {  // --help or --version
      app.exit(e);
      return std::nullopt;
    }
    throw UsageError(e.what());
  }
  // CLI11 stores long names without their dashes, which is the form of the table's row names, so
  // both can be compared directly below.
  for (const CLI::Option* option : app.get_options())
    if (option->count() > 0 && !option->get_lnames().empty()) options.given.insert(option->get_lnames().front());

  for (size_t i = 0; i < table.size(); ++i) {
    // An option that was not given has an empty text here, which its setter would refuse or store
    // over the default. The constructor of RunArguments has already set the defaults, so such rows
    // are left alone.
    if (!options.given.contains(table[i].name)) continue;
    try {
      table[i].set(options.run, run_texts[i]);
    } catch (const ArgumentError& e) {
      // The setters do not know how their value was supplied, so the option is named here:
      // "--count: '0' is not a whole number from 1 to 100".
      throw UsageError(option_name(table[i]) + ": " + e.what());
    }
  }
  if (options.given.contains("start-file")) {
    // This has to come before "start" is added to the given names below, or --start-file alone
    // would be taken for a conflict.
    if (options.given.contains("start")) throw UsageError("--start and --start-file cannot both be given");
    // Called for its check only; the name it returns is not needed.
    file_option("--start-file", start_file);
    try {
      options.run.start = read_start_file(start_file);
    } catch (const std::runtime_error& e) {
      throw UsageError(std::string("--start-file: ") + e.what());
    }
    options.start_file = start_file;
    // Later code can ask for "start" alone, whichever of the two options supplied it.
    options.given.insert("start");
  }
  options.threads = bounded_option("--threads", threads, 1, 1024);
  options.checkpoint_interval = interval_option(interval);
  // Checked only when given, because empty is the valid default.
  if (options.given.contains("checkpoint")) file_option("--checkpoint", options.checkpoint);
  if (options.given.contains("resume")) file_option("--resume", options.resume);
  return options;
}
