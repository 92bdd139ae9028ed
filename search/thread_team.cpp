// A team of threads for one job, its first error rethrown once all have ended.
#include "search/thread_team.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Members catch their own exceptions, because one escaping a std::thread would terminate the
// process; the mutex lets only the first be kept, and the caller rethrows it after the joins.
void run_team(int count, const std::function<void(int)>& body, const std::function<void()>& abandon) {
  std::mutex mutex;
  std::exception_ptr first_error;
  auto record = [&](std::exception_ptr error) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!first_error) first_error = error;
  };
  auto member = [&](int t) {
    try {
      body(t);
    } catch (...) {
      record(std::current_exception());
    }
  };
  std::vector<std::thread> threads;
  bool all_started = true;
  try {
    // Member 0 needs no thread, so a count of 4 starts 3; a count of 1 starts none.
    threads.reserve(static_cast<size_t>(count > 1 ? count - 1 : 0));
    for (int t = 1; t < count; ++t) threads.emplace_back(member, t);
  } catch (...) {
    record(std::current_exception());
    all_started = false;
    if (abandon) abandon();
  }
  if (all_started) member(0);
  for (std::thread& thread : threads) thread.join();
  if (first_error) std::rethrow_exception(first_error);
}
