#include "search/thread_team.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

void run_team(int count, const std::function<void(int)>& body) {
  std::mutex mutex;
  std::exception_ptr first_error;
  auto member = [&](int t) {
    try {
      body(t);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex);
      if (!first_error) first_error = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(count > 1 ? count - 1 : 0));
  try {
    for (int t = 1; t < count; ++t) threads.emplace_back(member, t);
  } catch (...) {  // no thread could be started: the members started so far still end
    std::lock_guard<std::mutex> lock(mutex);
    if (!first_error) first_error = std::current_exception();
  }
  member(0);
  for (std::thread& thread : threads) thread.join();
  if (first_error) std::rethrow_exception(first_error);
}
