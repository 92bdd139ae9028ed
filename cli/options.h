// The command line of the console search (norvane-cli, and norvane-mpi with it):
// the options, their checks, the help text.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

enum class OutputFormat { text, jsonl };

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
};

struct Options {
  RunArguments run;
  int32_t threads = 1;
  std::string checkpoint;  // checkpoint file; empty: none
  double checkpoint_interval = 60;
  std::string resume;  // checkpoint to continue; empty: a new run
  bool quiet = false;
  bool progress = false;  // the progress line even when stderr is not a terminal

  // The long names of the options given on the command line.
  std::set<std::string> given;
};

// A command line that cannot be run: the message, without the program's name.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the arguments of `program`. Returns nothing when --help or --version was
// answered (on standard output); throws UsageError for a bad command line.
std::optional<Options> parse_options(const std::string& program, int argc, const char* const* argv);

// The line that ends every usage error: "Try '<program> --help' for more information."
std::string help_hint(const std::string& program);
