// One console run from its parsed options to its exit status: the resume from a
// checkpoint, the checks and notes on the inputs, the results file, the search,
// the last checkpoint and the closing line.
#pragma once

#include <string>

#include "cli/console.h"
#include "cli/options.h"

// Runs the search of `options` for `program` ("norvane-cli"), stopped by the stop
// signals (cli/stop_signals.h); with executors, its windows are searched through the
// executor they give (norvane-mpi's coordinator). Returns the exit status: 0 found, 1 window limit,
// 2 error, 128 + the number of the signal that stopped it.
int run_console_search(const std::string& program, Options options, const ExecutorFactory& executors = {},
                       const ConsoleHost& host = {});
