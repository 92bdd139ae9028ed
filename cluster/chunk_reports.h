// The reports of one worker on one chunk, read in the order the worker sends them
// and checked against the chunk and the run, beyond what read_report checks alone:
// each report goes on from where the last ended and stays within the chunk; each
// find lies in the window it names (n among that window's numbers) and above every
// earlier find of the chunk; the work of the finished windows lies within all the
// work reported and holds their finds; and the report marked done ends the chunk
// at its last window. What fails raises MessageError: a report that passed could
// have been sent by a worker that searched the chunk.
#pragma once

#include <cstdint>
#include <string>

#include "cluster/messages.h"
#include "cluster/report_json.h"
#include "mp/mp_number.h"

class ChunkReports {
 public:
  // origin: the origin of the run's window 0 (kept by the caller).
  ChunkReports(const mp_int& origin, const Chunk& chunk);

  // The next report of the chunk, read and checked.
  WorkerReport read(const std::string& body);
  // The report marked done has been read.
  bool done() const { return done_; }

 private:
  [[noreturn]] void refuse(const std::string& why) const;
  void check_find(const FoundQuadruplet& find);

  const mp_int& origin_;
  int64_t end_;
  int64_t count_;
  int64_t reported_to_;  // the first window not reported finished
  bool done_ = false;
  SearchCounts finished_;  // the work of the windows reported finished
  SearchCounts work_;      // all the work reported
  int64_t finds_ = 0;      // reported so far
  int64_t finds_open_ = 0;  // of them, in window reported_to_, not finished yet
  mp_number last_n_;        // n of the last find (0 before the first)
  mp_number window_origin_, offset_;
};
