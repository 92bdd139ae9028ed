// The worker setup of a cluster run (cli/console.h): made from the console's
// options on rank 0; read on every worker by worker_run_request.
#pragma once

#include <string>

#include "cli/options.h"

// The setup text of the run of `options`: {"arguments": the table's JSON of the
// run, "threads": the worker threads given on the command line, 0 when none}.
std::string worker_setup(const Options& options);
