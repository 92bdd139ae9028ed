// A worker rank of norvane-mpi: builds the table of each run it is sent (on its
// own threads), searches the chunks of windows it is handed with the thread engine,
// reports the windows it finishes and their finds, and stops when told.
#pragma once

// Serves the coordinator (rank 0) until it says QUIT.
void serve_coordinator(int default_threads);
