// The coordinator's and workers' messages: tagged JSON over MPI, polled without spinning.
#include "mpi/messages.h"

#include <chrono>
#include <string>
#include <thread>

// Carries each message as the characters of its JSON text, with the Tag as the MPI tag. Receiving
// probes first to learn sender, tag and length, then reads and parses the text; wait_message
// repeats that poll with short sleeps.
void send_message(int destination, Tag tag, const nlohmann::json& body) {
  const std::string text = body.dump();
  MPI_Send(text.data(), static_cast<int>(text.size()), MPI_CHAR, destination, static_cast<int>(tag), MPI_COMM_WORLD);
}

bool poll_message(Message& message, int source) {
  int arrived = 0;
  MPI_Status status;
  MPI_Iprobe(source, MPI_ANY_TAG, MPI_COMM_WORLD, &arrived, &status);
  if (!arrived) return false;
  int size = 0;
  MPI_Get_count(&status, MPI_CHAR, &size);
  std::string text(static_cast<size_t>(size), '\0');
  // Names the probed source and tag instead of the wildcards, so the message received is the one
  // that was measured.
  MPI_Recv(text.data(), size, MPI_CHAR, status.MPI_SOURCE, status.MPI_TAG, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  message.source = status.MPI_SOURCE;
  message.tag = static_cast<Tag>(status.MPI_TAG);
  message.body = nlohmann::json::parse(text);
  return true;
}

Message wait_message(int source) {
  Message message;
  while (!poll_message(message, source)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return message;
}

// The probe leaves the message queued, so a later poll still receives it.
bool message_waiting(int source, Tag tag) {
  int arrived = 0;
  MPI_Iprobe(source, static_cast<int>(tag), MPI_COMM_WORLD, &arrived, MPI_STATUS_IGNORE);
  return arrived != 0;
}
