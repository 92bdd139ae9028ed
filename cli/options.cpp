// The console's command line: options, checks and help text (CLI11).
#include "cli/options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <thread>

#include "texts/integer_field.h"

namespace {

const char* const DESCRIPTION =
    "Search for almost-prime quadruplets n, n+2, n+6, n+8 above a start number and\n"
    "write each one found, as the search window does, to standard output.";

const char* const FOOTER =
    "\n"
    "Each find is written as the window writes it: every member, then \"  = f · q\";\n"
    "with --format jsonl, one JSON object per quadruplet (n, each member's f and q,\n"
    "its window and the seconds since the start) and one closing object with the\n"
    "run's totals and how it ended. --output FILE receives the same, each find\n"
    "synced to the disk before the search goes on. --checkpoint FILE keeps the\n"
    "run's arguments and the first window not yet finished, rewritten atomically\n"
    "every --checkpoint-interval seconds and at every stop; --resume FILE goes on\n"
    "from there with those arguments, cutting --output back to what the checkpoint\n"
    "recorded, so that no find is lost or written twice.\n"
    "\n"
    "What is accepted: n ends in 1 and each member n, n+2, n+6, n+8 is divisible by\n"
    "exactly one of the 1,799,999 table primes (3, and 7 to 29,005,549); its least\n"
    "prime factor f lies from --min-divisor to --max-divisor (searched up to 32767\n"
    "whatever --max-divisor says); q = member / f has no prime factor from f to 512;\n"
    "and q passes the base-2 Fermat test. Below about 3*10^11 a member whose cofactor\n"
    "is itself a table prime is divisible by two table primes and is not reported.\n"
    "The start is moved up to a multiple of 10; a start shorter than 10 characters\n"
    "becomes 100000000.\n"
    "\n"
    "The progress line on standard error shows windows and numbers searched, the rate,\n"
    "hits, Fermat tests, finds, the elapsed time and an estimate of the time to the\n"
    "wanted count (from the measured rates; only an estimate).\n"
    "\n"
    "Ctrl-C, SIGTERM and SIGHUP end the search with its time lines, the checkpoint\n"
    "written; a second one ends the program at once. The closing line on standard\n"
    "error names the last number searched and the --start that continues from it.\n"
    "--quiet leaves only the finds on standard output and only errors on standard\n"
    "error; --progress shows the progress line even when standard error is not a\n"
    "terminal, then as one line a minute.\n"
    "Exit status: 0 when the wanted count was found, 1 when the search was stopped\n"
    "by --max-windows, 2 on an error, 128 + the signal's number when stopped by one\n"
    "(130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP).\n";

// An integer option's value, with the option's name in the message when it is not one.
int64_t integer_value(const std::string& option, const std::string& text) {
  try {
    return read_integer(text);
  } catch (const InvalidIntegerText& e) {
    throw UsageError(option + ": " + e.what());
  }
}

double seconds_value(const std::string& option, const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || !(value > 0) || value > 1e9)
    throw UsageError(option + ": '" + text + "' is not a number of seconds above 0");
  return value;
}

}  // namespace

std::string help_hint(const std::string& program) {
  return "Try '" + program + " --help' for more information.";
}

std::optional<Options> parse_options(const std::string& program, int argc, const char* const* argv) {
  Options options;
  options.threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  std::string count = "1";
  std::string max_windows;
  std::string threads = std::to_string(options.threads);
  std::string interval = "60";
  std::string format = "text";

  CLI::App app(DESCRIPTION, program);
  app.set_help_flag("--help", "show this help and exit");
  app.set_version_flag("--version", program + " " NORVANE_VERSION, "show the version and exit");
  app.footer(FOOTER);
  app.get_formatter()->column_width(34);
  app.add_option("--start", options.run.start,
                 "start number in decimal (default: 99 ones, 0)")
      ->type_name("TEXT");
  app.add_option("--max-divisor", options.run.max_divisor,
                 "largest small divisor, 1000..10^7 (10000)")
      ->type_name("TEXT");
  app.add_option("--min-divisor", options.run.min_divisor, "smallest small divisor, at least 3 (3)")
      ->type_name("TEXT");
  app.add_option("--count", count, "quadruplets wanted, 1..100 (1)")->type_name("N");
  app.add_option("--max-windows", max_windows, "stop after N windows of 1,000,000 numbers")
      ->type_name("N");
  app.add_option("-t,--threads", threads,
                 "worker threads (the cores: " + std::to_string(options.threads) + " here)")
      ->type_name("N");
  app.add_option("-o,--output", options.run.output,
                 "append each find to FILE, synced at once")
      ->type_name("FILE");
  app.add_option("--checkpoint", options.checkpoint,
                 "keep the run's state in FILE (see below)")
      ->type_name("FILE");
  app.add_option("--checkpoint-interval", interval, "seconds between checkpoints (60)")
      ->type_name("SECONDS");
  app.add_option("--resume", options.resume,
                 "continue the run of checkpoint FILE")
      ->type_name("FILE");
  app.add_option("--format", format, "the window's lines, or JSON lines (text)")
      ->type_name("text|jsonl");
  app.add_flag("-q,--quiet", options.quiet,
               "only finds on stdout, no notes or progress");
  app.add_flag("--progress", options.progress,
               "progress also when stderr is no terminal");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {  // --help or --version
      app.exit(e);
      return std::nullopt;
    }
    throw UsageError(e.what());
  }
  for (const CLI::Option* option : app.get_options())
    if (option->count() > 0 && !option->get_lnames().empty()) options.given.insert(option->get_lnames().front());

  options.run.count = static_cast<int32_t>(integer_value("--count", count));
  if (options.run.count < 1 || options.run.count > 100) throw UsageError("--count must be from 1 to 100");
  if (options.given.contains("max-windows")) {
    options.run.max_windows = integer_value("--max-windows", max_windows);
    if (options.run.max_windows < 1) throw UsageError("--max-windows must be at least 1");
  }
  options.threads = static_cast<int32_t>(integer_value("--threads", threads));
  if (options.threads < 1 || options.threads > 1024) throw UsageError("--threads must be from 1 to 1024");
  options.checkpoint_interval = seconds_value("--checkpoint-interval", interval);
  if (format == "text") {
    options.run.format = OutputFormat::text;
  } else if (format == "jsonl") {
    options.run.format = OutputFormat::jsonl;
  } else {
    throw UsageError("--format: '" + format + "' is neither text nor jsonl");
  }
  return options;
}
