// The machine's cores and available memory.
#include "cli/machine.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

// hardware_concurrency may return 0 when the count is unknown; that becomes 1.
int core_count() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

uint64_t available_memory_bytes() {
  uint64_t available = 0;
  std::ifstream meminfo("/proc/meminfo");
  for (std::string name; meminfo >> name;) {
    uint64_t kib = 0;
    meminfo >> kib;
    if (name == "MemAvailable:") {
      available = kib * 1024;
      break;
    }
    // Drops the rest of the line, such as the unit, so that the next read starts at a name.
    meminfo.ignore(256, '\n');
  }
  if (available == 0)  // no /proc: the free pages
    available = static_cast<uint64_t>(sysconf(_SC_AVPHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  return available;
}

// Empty means no limit is known, while 0 means the limit is used up. A limit of 4 GiB with 1 GiB
// mapped leaves 3 GiB; if VmSize can't be read, mapped stays 0 and the whole limit is returned.
std::optional<uint64_t> address_space_left() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  uint64_t mapped = 0;  // what the process maps now (VmSize)
  std::ifstream status("/proc/self/status");
  for (std::string name; status >> name;) {
    if (name == "VmSize:") {
      status >> mapped;
      mapped *= 1024;
      break;
    }
    status.ignore(256, '\n');
  }
  return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

uint64_t thread_stack_bytes() {
  pthread_attr_t attributes;
  // 8 MiB, kept if the default attributes for new threads can't be read.
  size_t bytes = 8 << 20;
  if (pthread_getattr_default_np(&attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &bytes);
    pthread_attr_destroy(&attributes);
  }
  return bytes;
}
