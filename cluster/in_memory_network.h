// The transport between threads of one process: a mailbox per rank, guarded by
// its own lock, so that tests and the coordinator's benchmark run the real
// coordinator and the real workers without MPI.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "cluster/transport.h"

class InMemoryNetwork {
 public:
  // Ranks 0 .. ranks - 1.
  explicit InMemoryNetwork(int ranks);
  ~InMemoryNetwork();
  InMemoryNetwork(const InMemoryNetwork&) = delete;
  InMemoryNetwork& operator=(const InMemoryNetwork&) = delete;

  // The end of rank `rank`, for the one thread that plays it.
  Transport& rank(int rank);
  int ranks() const { return static_cast<int>(ends_.size()); }

 private:
  struct Mailbox {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Message> messages;
  };
  class End;

  std::vector<Mailbox> mailboxes_;
  std::vector<std::unique_ptr<End>> ends_;
};
