// The number of threads this process runs, from /proc: tests compare it before and
// after a run to show that no thread is left running.
#pragma once

#include <dirent.h>

inline int thread_count() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    closedir(dir);
  }
  return count;
}
