// The console library's one public header: a whole console program (norvane-cli,
// and rank 0 of norvane-mpi) from its command line to its exit status.
#pragma once

#include <functional>
#include <string>

class WindowExecutor;

constexpr int EXIT_FOUND = 0;
constexpr int EXIT_WINDOW_LIMIT = 1;
constexpr int EXIT_ERROR = 2;

// Gives the executor that searches the windows of a run in place of this process's
// threads, for the worker threads the command line asks for (0: not given).
using ExecutorFactory = std::function<WindowExecutor&(int threads)>;

// Parses the command line of `program` (answering --help and --version, refusing a
// bad one with exit status 2), stops the run on SIGINT, SIGTERM and SIGHUP, runs the
// search and writes its output. Returns the exit status: 0 found, 1 window limit,
// 2 bad input or an error, 128 + the number of the signal that stopped it. With
// `executor`, the run's windows are searched through the executor it gives.
int run_console_program(const std::string& program, int argc, const char* const* argv,
                        const ExecutorFactory& executor = {});
