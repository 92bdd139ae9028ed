// The setup message of norvane-mpi's runs: the fields of the run request that a
// worker's run needs (start, divisors, deep sieve setting) and the threads each
// worker is to use.
#pragma once

#include <string>

#include "search/run_request.h"

// threads: each worker's (0: its own default).
std::string setup_body(const RunRequest& request, int threads);
// The worker's run request of such a body, with `default_threads` where the body
// names none; MessageError for a body with a field missing or invalid.
RunRequest read_setup_body(const std::string& body, int default_threads);
