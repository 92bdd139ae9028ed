// How the coordinator (rank 0) and its workers (ranks 1 .. W) reach each other:
// messages of a kind and a text body (the JSON of messages.h and report_json.h; a
// setup's body is the front end's own). MPI carries them between processes
// (mpi/mpi_transport.h), InMemoryNetwork between threads of one process (the tests
// and the coordinator's benchmark drive the real coordinator and workers with it).
#pragma once

#include <string>

// What a message asks or tells; the kinds and their bodies are listed in messages.h.
enum class MessageKind : int { setup = 1, chunk, report, error, stop, stopped, quit };

struct Message {
  int source = 0;
  MessageKind kind = MessageKind::quit;
  std::string body;
};

// One rank's end of the connection.
class Transport {
 public:
  virtual ~Transport() = default;

  // Sends a message to rank `destination`. The messages from one rank to another
  // arrive in the order they were sent.
  virtual void send(int destination, MessageKind kind, const std::string& body) = 0;
  // The next message that has arrived for this rank, from any rank, waiting up to
  // `wait_seconds` for one (0: only what is there); false when none came.
  virtual bool receive(Message& message, double wait_seconds) = 0;
};
