// The messages between the coordinator (rank 0) and its workers: a tag and a JSON
// document each.
//
//   coordinator -> worker: SETUP {arguments, threads}: the run's worker setup
//                          (cli/console.h); build the table of this run;
//                          CHUNK {first, count, report_seconds}: search these
//                          windows, reporting at that interval; STOP: end the
//                          chunk (or the table build) now; QUIT: leave.
//   worker -> coordinator: REPORT {from, to, finds, counts, seconds, done}: windows
//                          from..to-1 of the chunk are finished, with the finds since
//                          the last report; done ends the chunk. ERROR {message}: the
//                          run failed on this worker. STOPPED: answer to STOP.
#pragma once

#include <mpi.h>

#include <nlohmann/json.hpp>

#include "cluster/report_json.h"

enum class Tag : int { setup = 1, chunk, report, error, stop, stopped, quit };

struct Message {
  int source = 0;
  Tag tag = Tag::quit;
  nlohmann::json body;
};

void send_message(int destination, Tag tag, const nlohmann::json& body = nlohmann::json::object());
// The next message from `source` (MPI_ANY_SOURCE for any) if one has arrived.
bool poll_message(Message& message, int source = MPI_ANY_SOURCE);
// Waits for the next message from `source`, sleeping between polls rather than
// spinning, so that an idle rank leaves its core to the workers.
Message wait_message(int source = MPI_ANY_SOURCE);
// Whether a message with this tag from `source` is waiting.
bool message_waiting(int source, Tag tag);
