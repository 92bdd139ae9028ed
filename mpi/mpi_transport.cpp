// Tagged texts over MPI, polled without spinning.
#include "mpi/mpi_transport.h"

#include <mpi.h>

#include <chrono>
#include <thread>

namespace {

// Moves message bodies as plain characters, with the kind as the MPI tag. A receive repeats a
// probe that does not block until a message arrives or the deadline passes; the probe supplies the
// length to which the body is sized before the read.
bool poll(Message& message) {
  int arrived = 0;
  MPI_Status status;
  MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &arrived, &status);
  if (!arrived) return false;
  int size = 0;
  MPI_Get_count(&status, MPI_CHAR, &size);
  message.body.assign(static_cast<size_t>(size), '\0');
  MPI_Recv(message.body.data(), size, MPI_CHAR, status.MPI_SOURCE, status.MPI_TAG, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  message.source = status.MPI_SOURCE;
  message.kind = static_cast<MessageKind>(status.MPI_TAG);
  return true;
}

}  // namespace

void MpiTransport::send(int destination, MessageKind kind, const std::string& body) {
  MPI_Send(body.data(), static_cast<int>(body.size()), MPI_CHAR, destination, static_cast<int>(kind), MPI_COMM_WORLD);
}

bool MpiTransport::receive(Message& message, double wait_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait_seconds);
  for (;;) {
    // Polls before looking at the clock, so a wait of 0 seconds still picks up a message that has
    // already arrived.
    if (poll(message)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
