// The cluster's transport over MPI: a message is the text of its body, tagged with
// its kind, on MPI_COMM_WORLD; ranks are MPI ranks.
#pragma once

#include "cluster/transport.h"

class MpiTransport : public Transport {
 public:
  void send(int destination, MessageKind kind, const std::string& body) override;
  // Polls, sleeping a millisecond between polls rather than spinning, so that a
  // rank that waits leaves its core to the workers.
  bool receive(Message& message, double wait_seconds) override;
};
