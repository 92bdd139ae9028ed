// The number of threads this process runs, from /proc: tests compare it before and
// after a run to show that no thread is left running.
#pragma once

#include <dirent.h>

#include <chrono>
#include <thread>

inline int thread_count() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    closedir(dir);
  }
  return count;
}

// The thread count once it has come down to `expected`, or after 10 s. A joined
// thread can stay listed in /proc for a moment after join() returns: the kernel
// wakes the joiner before it removes the thread from the process.
inline int settled_thread_count(int expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int count = thread_count();
  while (count > expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    count = thread_count();
  }
  return count;
}
