// A worker of the cluster: builds the table of each run the coordinator sets up
// (on its own threads), searches the chunks of windows it is handed, each as a run
// of the search core that keeps the table, reports the windows it finishes with
// their finds and work as it goes, and stops when told.
#pragma once

#include <functional>
#include <string>

#include "cluster/transport.h"
#include "search/run_request.h"

// The run request of a setup body (the front end's, which ClusterCoordinator
// sends), with the worker threads this worker is to use; raises std::exception
// with a message for a body it cannot read.
using SetupReader = std::function<RunRequest(const std::string& body)>;

// Serves the coordinator (rank 0) over `transport` until it says quit. Every
// failure is sent to the coordinator as an error, never raised.
void serve_coordinator(Transport& transport, const SetupReader& read_setup);
