// The console library's one public header: a whole console program (norvane-cli,
// and rank 0 of norvane-mpi) from its command line to its exit status.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "search/run_request.h"

class WindowExecutor;

constexpr int EXIT_FOUND = 0;  // also a work unit whose windows are all searched
constexpr int EXIT_WINDOW_LIMIT = 1;
constexpr int EXIT_ERROR = 2;

// Gives the executor that searches the windows of a run in place of this process's
// threads (norvane-mpi's coordinator), for the run's worker setup: a JSON text of
// the run's arguments and the worker threads the command line asks for, which
// every worker turns into its run request with worker_run_request.
using ExecutorFactory = std::function<WindowExecutor&(const std::string& worker_setup)>;

// What a program that runs the console search for someone else (a BOINC client's
// application) wants to decide or be told: each may be left empty.
struct ConsoleHost {
  // Whether a checkpoint is due now, asked at each window finished in order in
  // place of --checkpoint-interval; told once one is written.
  std::function<bool()> checkpoint_due;
  std::function<void()> checkpoint_written;
  // The share of the run's windows finished in order, from 0 to 1, at each window
  // finished in order: of a work unit's windows, or of those to --max-windows.
  std::function<void(double)> fraction_done;
};

// Parses the command line of `program` (answering --help and --version, refusing a
// bad one with exit status 2), stops the run on SIGINT, SIGTERM and SIGHUP, runs the
// search and writes its output. Returns the exit status: 0 found (or a work unit
// searched), 1 window limit, 2 bad input or an error, 128 + the number of the
// signal that stopped it. With `executor`, the run's windows are searched through
// the executor it gives.
int run_console_program(const std::string& program, int argc, const char* const* argv,
                        const ExecutorFactory& executor = {}, const ConsoleHost& host = {});

// A worker setup that cannot be used: the message says why.
class WorkerSetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The run request of a worker setup (ExecutorFactory), read and checked as the
// console reads its arguments, from the run's first window on the setup's threads
// (default_threads where the command line gave none). Raises WorkerSetupError.
RunRequest worker_run_request(const std::string& worker_setup, int default_threads);
