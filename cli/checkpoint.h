// The checkpoint of a console run: its arguments and its state at the end of a
// window finished in order, written atomically (temporary file, sync, rename) as
// one JSON document with a format version and a checksum, and read back with
// every check a resumed run needs.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/options.h"

struct Checkpoint {
  // The run's arguments.
  std::string start;
  std::string max_divisor;
  std::string min_divisor;
  int32_t count = 1;
  int64_t max_windows = 0;
  OutputFormat format = OutputFormat::text;
  std::string output;  // the results file; empty: none

  // The state: every window below next_window is finished and every find of them
  // written; the results file then held results_size bytes hashing to results_hash.
  int64_t next_window = 0;
  std::vector<std::string> finds;  // n of each quadruplet found, in order
  double seconds = 0;              // time the run has used
  int64_t hits = 0;
  int64_t tested = 0;
  int64_t fermat_tests = 0;
  int64_t fermat_passes = 0;
  uint64_t results_size = 0;
  uint64_t results_hash = 0;
  bool complete = false;  // the wanted count was reached: nothing is left to do
};

constexpr int CHECKPOINT_VERSION = 1;

// A checkpoint that cannot be used: the message says why.
class CheckpointError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Test hook: called with the temporary file's path once it is written and synced,
// just before it replaces the checkpoint (tests stop the program there).
extern std::function<void(const std::string& temporary)> checkpoint_test_hook;

// Holds "<checkpoint>.lock" locked while a run uses the checkpoint, so that a second
// run on the same checkpoint is refused instead of overwriting it.
class CheckpointLock {
 public:
  explicit CheckpointLock(const std::string& checkpoint_path);  // raises CheckpointError
  ~CheckpointLock();
  CheckpointLock(const CheckpointLock&) = delete;
  CheckpointLock& operator=(const CheckpointLock&) = delete;

 private:
  int fd_;
};

// Writes the checkpoint to path atomically: a crash leaves either the old file or
// the new one, never a part. Failures raise CheckpointError.
void write_checkpoint(const std::string& path, const Checkpoint& checkpoint);
// Reads and checks a checkpoint; a file that is missing, truncated, corrupted or of
// another format version raises CheckpointError. The file is never changed.
Checkpoint read_checkpoint(const std::string& path);
