// The command line of the console search (norvane-cli, and norvane-mpi with it):
// the options, their checks, the help text.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "search/run_request.h"

enum class OutputFormat { text, jsonl };

// What the deep sieve may hold unless --sieve-memory says otherwise: 1 GiB.
constexpr uint64_t DEFAULT_SIEVE_MEMORY = uint64_t{1} << 30;

// The arguments that make a run what it is: a checkpoint keeps them, and a
// resumed run takes them from there.
struct RunArguments {
  std::string start = std::string(99, '1') + "0";
  std::string max_divisor = "10000";
  std::string min_divisor = "3";
  int32_t count = 1;
  int64_t max_windows = 0;  // 0: no limit
  OutputFormat format = OutputFormat::text;
  std::string output;  // results file; empty: none
  SieveDepth sieve{SieveDepth::Mode::automatic, 0, DEFAULT_SIEVE_MEMORY};
};

struct Options {
  RunArguments run;
  // The start came from this file ("-": standard input), not from --start.
  std::optional<std::string> start_file;
  int32_t threads = 1;
  std::string checkpoint;  // checkpoint file; empty: none
  double checkpoint_interval = 60;
  std::string resume;  // checkpoint to continue; empty: a new run
  bool quiet = false;
  bool progress = false;  // the progress line even when stderr is not a terminal

  // The long names of the options given on the command line ("start" also for
  // --start-file, which gives the start too).
  std::set<std::string> given;
};

// A command line that cannot be run: the message, without the program's name.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the arguments of `program`, reading the start from --start-file's file.
// Returns nothing when --help or --version was answered (on standard output);
// throws UsageError for a bad command line or a start file that cannot be read.
std::optional<Options> parse_options(const std::string& program, int argc, const char* const* argv);

// The line that ends every usage error: "Try '<program> --help' for more information."
std::string help_hint(const std::string& program);

// The sieve depth as --sieve-depth takes it and a checkpoint keeps it: "auto",
// "table", or the largest prime in decimal.
std::string sieve_depth_text(const SieveDepth& sieve);
// Sets the mode and depth of `sieve` from such a text (also 1e9 or 2.5e10 for a
// depth), keeping its memory; false for anything else, or a depth that does not
// lie above the table's largest prime.
bool read_sieve_depth(const std::string& text, SieveDepth& sieve);
// Bytes of a --sieve-memory text: a positive number with an optional K, M, G or T
// (binary multiples); false for anything else.
bool read_memory_size(const std::string& text, uint64_t& bytes);
