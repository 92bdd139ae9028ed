// A worker rank of norvane-mpi: builds the table of each run it is sent (on its
// own threads), searches the chunks of windows it is handed, each as a run of the
// search core that keeps the table, reports the windows it finishes with their
// finds and work, and stops when told.
#pragma once

// Serves the coordinator (rank 0) until it says QUIT.
void serve_coordinator(int default_threads);
