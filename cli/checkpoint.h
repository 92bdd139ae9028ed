// The checkpoint of a console run: its arguments and its state at the end of a
// window finished in order, written atomically (temporary file, sync, rename) as
// one JSON document with a format version and a checksum, and read back with
// every check a resumed run needs.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/progress_text.h"
#include "cli/unit_result.h"
#include "search/finished_ranges.h"

struct Checkpoint {
  RunArguments arguments;
  // The state at the end of a window finished in order: totals.windows is the
  // first window not yet finished, and every find of the windows below it is
  // written (finds holds the n of each, totals.found of them); the results file then
  // held results_size bytes hashing to results_hash.
  RunTotals totals;
  std::vector<std::string> finds;
  uint64_t results_size = 0;
  uint64_t results_hash = 0;
  // Windows finished beyond totals.windows, with their work and finds (a cluster's
  // chunks run ahead of the order by up to an hour): a resumed run skips them and
  // hands them on in order.
  FinishedRanges finished_ahead;
  bool complete = false;  // the wanted count was reached, or the unit's windows: nothing is left to do
  // A work unit's state there: its finds with their work, its digest and the
  // deep sieve's depth so far (kept only for a unit).
  std::vector<UnitFind> unit_finds;
  std::string unit_digest = std::string(64, '0');
  uint64_t unit_depth = 0;
};

constexpr int CHECKPOINT_VERSION = 1;

// A checkpoint that cannot be used: the message says why.
class CheckpointError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Holds "<checkpoint>.lock" locked while a run uses the checkpoint, so that a second
// run on the same checkpoint is refused instead of overwriting it. A checkpoint path
// that names anything but a regular file is refused.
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
