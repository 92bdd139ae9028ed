// The console's command line: options, checks and help text (CLI11).
#include "cli/options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <thread>

#include "cli/start_number.h"
#include "search/search_limits.h"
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
    "recorded, so that no find is lost or written twice. Given twice, an option\n"
    "takes its last value.\n"
    "\n"
    "What is accepted: n ends in 1 and each member n, n+2, n+6, n+8 is divisible by\n"
    "exactly one of the 1,799,999 table primes (3, and 7 to 29,005,549); its least\n"
    "prime factor f lies from --min-divisor to --max-divisor (searched up to 32767\n"
    "whatever --max-divisor says; below 1000 it acts as 1000); q = member / f has no\n"
    "prime factor from f to 512; and q passes the base-2 Fermat test. Below\n"
    "29,005,549 times the largest divisor searched (about 3*10^11 for 10000) a\n"
    "member whose cofactor is itself a table prime is divisible by two table primes\n"
    "and is not reported. A divisor range must hold four primes other than 5, or 3\n"
    "and two others (a prime above 5 divides one member at most, 3 two, 5 none):\n"
    "one that cannot is refused. The start is a decimal number, moved up to a\n"
    "multiple of 10; one shorter than 10 characters becomes 100000000. A start too\n"
    "long for the command line is read with --start-file (trailing newlines and\n"
    "blanks ignored).\n"
    "\n"
    "The deep sieve (--sieve-depth auto or P) drops the hits whose members have a\n"
    "prime factor above the table's primes, up to the depth, before their Fermat\n"
    "tests; auto sieves as deep as that saves time, within --sieve-memory. It never\n"
    "drops a prime cofactor; the one difference from the table-only run (table) is\n"
    "that a cofactor that has a prime factor between 29,005,549 and the depth yet\n"
    "passes the base-2 Fermat test (a base-2 pseudoprime) is not reported.\n"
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

// A whole number below 2^64 in decimal, also as a mantissa with an exponent
// ("1e9", "2.5e10").
bool read_whole_number(const std::string& text, uint64_t& value) {
  std::string digits;  // the mantissa's digits, then the exponent as zeros
  size_t i = 0;
  int64_t exponent = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) digits += text[i];
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, --exponent) digits += text[i];
  }
  if (digits.empty()) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    int64_t power = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + i + 1, end, power);
    if (error != std::errc() || stop != end || power < 0 || power > 40) return false;
    exponent += power;
    i = text.size();
  }
  if (i != text.size()) return false;
  for (; exponent < 0; ++exponent) {  // the fraction's digits must be zeros
    if (digits.back() != '0') return false;
    digits.pop_back();
  }
  digits.append(static_cast<size_t>(exponent), '0');
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc() && stop == digits.data() + digits.size();
}

}  // namespace

std::string sieve_depth_text(const SieveDepth& sieve) {
  switch (sieve.mode) {
    case SieveDepth::Mode::automatic:
      return "auto";
    case SieveDepth::Mode::table:
      return "table";
    case SieveDepth::Mode::fixed:
      break;
  }
  return std::to_string(sieve.depth);
}

bool read_sieve_depth(const std::string& text, SieveDepth& sieve) {
  if (text == "auto" || text == "table") {
    sieve.mode = text == "auto" ? SieveDepth::Mode::automatic : SieveDepth::Mode::table;
    sieve.depth = 0;
    return true;
  }
  uint64_t depth = 0;
  if (!read_whole_number(text, depth) || depth <= static_cast<uint64_t>(LARGEST_TABLE_PRIME)) return false;
  sieve.mode = SieveDepth::Mode::fixed;
  sieve.depth = depth;
  return true;
}

bool read_memory_size(const std::string& text, uint64_t& bytes) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, bytes);
  if (error != std::errc() || bytes == 0) return false;
  if (stop == end) return true;
  if (stop + 1 != end) return false;
  static const std::string SUFFIXES = "KMGT";
  const size_t power = SUFFIXES.find(static_cast<char>(std::toupper(static_cast<unsigned char>(*stop))));
  if (power == std::string::npos) return false;
  const unsigned shift = 10 * static_cast<unsigned>(power + 1);
  if (bytes > (UINT64_MAX >> shift)) return false;
  bytes <<= shift;
  return true;
}

std::string help_hint(const std::string& program) {
  return "Try '" + program + " --help' for more information.";
}

std::optional<Options> parse_options(const std::string& program, int argc, const char* const* argv) {
  Options options;
  options.threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  std::string start_file;
  std::string count = "1";
  std::string max_windows;
  std::string threads = std::to_string(options.threads);
  std::string interval = "60";
  std::string format = "text";
  std::string sieve_depth = "auto";
  std::string sieve_memory = "1G";

  CLI::App app(DESCRIPTION, program);
  // An option given again takes its last value, as scripts that append overrides expect.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.set_help_flag("-h,--help", "show this help and exit");
  app.set_version_flag("--version", program + " " NORVANE_VERSION, "show the version and exit");
  app.footer(FOOTER);
  app.get_formatter()->column_width(34);
  app.add_option("--start", options.run.start,
                 "start number in decimal (default: 99 ones, 0)")
      ->type_name("TEXT");
  app.add_option("--start-file", start_file,
                 "read the start number from FILE (-: stdin)")
      ->type_name("FILE");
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
  app.add_option("--sieve-depth", sieve_depth,
                 "deep sieve: as pays, none, to prime P (auto)")
      ->type_name("auto|table|P");
  app.add_option("--sieve-memory", sieve_memory,
                 "the deep sieve's memory, bytes or K, M, G (1G)")
      ->type_name("SIZE");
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

  if (options.given.contains("start-file")) {
    if (options.given.contains("start")) throw UsageError("--start and --start-file cannot both be given");
    try {
      options.run.start = read_start_file(start_file);
    } catch (const std::runtime_error& e) {
      throw UsageError(std::string("--start-file: ") + e.what());
    }
    options.start_file = start_file;
    options.given.insert("start");
  }
  options.run.count = static_cast<int32_t>(integer_value("--count", count));
  if (options.run.count < 1 || options.run.count > 100) throw UsageError("--count must be from 1 to 100");
  if (options.given.contains("max-windows")) {
    options.run.max_windows = integer_value("--max-windows", max_windows);
    if (options.run.max_windows < 1) throw UsageError("--max-windows must be at least 1");
  }
  options.threads = static_cast<int32_t>(integer_value("--threads", threads));
  if (options.threads < 1 || options.threads > 1024) throw UsageError("--threads must be from 1 to 1024");
  if (!read_sieve_depth(sieve_depth, options.run.sieve))
    throw UsageError("--sieve-depth: '" + sieve_depth + "' is neither auto nor table nor a number above " +
                     std::to_string(LARGEST_TABLE_PRIME) + " (the table's largest prime)");
  if (!read_memory_size(sieve_memory, options.run.sieve.memory_bytes))
    throw UsageError("--sieve-memory: '" + sieve_memory + "' is not a size in bytes above 0 (such as 1G, 512M)");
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
