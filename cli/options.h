// The command line of the console search (norvane-cli, and norvane-mpi with it):
// the options, their checks, the help text.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "cli/run_arguments.h"

// The command line: the run's arguments (the table of cli/run_arguments.h) and the
// options of this process.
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
