// Mailboxes between the threads of one process.
#include "cluster/in_memory_network.h"

#include <chrono>
#include <stdexcept>
#include <string>

// Passes messages between threads through one queue per rank. A sender appends to the
// destination's queue under that queue's lock, then wakes its reader; the reader waits on its own
// queue and takes from the front, so one sender's messages arrive in the order sent.
class InMemoryNetwork::End : public Transport {
 public:
  End(InMemoryNetwork& network, int rank) : network_(network), rank_(rank) {}

  void send(int destination, MessageKind kind, const std::string& body) override {
    if (destination < 0 || destination >= network_.ranks())
      throw std::invalid_argument("no rank " + std::to_string(destination));
    Mailbox& box = network_.mailboxes_[static_cast<size_t>(destination)];
    {
      std::lock_guard<std::mutex> lock(box.mutex);
      box.messages.push_back({rank_, kind, body});
    }
    box.arrived.notify_one();
  }

  bool receive(Message& message, double wait_seconds) override {
    Mailbox& box = network_.mailboxes_[static_cast<size_t>(rank_)];
    std::unique_lock<std::mutex> lock(box.mutex);
    // The predicate is tested before any wait, so a wait of 0 polls: a queued message is taken,
    // otherwise false comes back at once and message stays untouched.
    if (!box.arrived.wait_for(lock, std::chrono::duration<double>(wait_seconds),
                              [&] { return !box.messages.empty(); }))
      return false;
    message = std::move(box.messages.front());
    box.messages.pop_front();
    return true;
  }

 private:
  InMemoryNetwork& network_;
  const int rank_;
};

// The mailboxes are made in one go, since a mutex cannot be moved and the vector could not grow
// later.
InMemoryNetwork::InMemoryNetwork(int ranks) : mailboxes_(static_cast<size_t>(ranks)) {
  for (int r = 0; r < ranks; ++r) ends_.push_back(std::make_unique<End>(*this, r));
}

InMemoryNetwork::~InMemoryNetwork() = default;

Transport& InMemoryNetwork::rank(int rank) { return *ends_.at(static_cast<size_t>(rank)); }
