// The JSON of a worker's report on its chunk, with its finds and the counters of
// its work as texts/found_json.h writes them. A report comes from another process:
// the reader checks everything that can be checked without the run (chunk_reports.h
// checks a report against its chunk) and refuses with MessageError what no worker
// could have sent.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cluster/messages.h"
#include "search/found_quadruplet.h"
#include "search/search_counts.h"
#include "texts/found_json.h"

// A worker's report on its chunk: windows from .. to - 1 are finished (continuing
// its earlier reports), with `finished` their work; `finds` are its finds since its
// last report, in ascending order, each in a window from `from` to `to` (the last
// may lie in window `to`, not finished yet); `work` is all it did since its last
// report, `seconds` the time its windows from .. to - 1 took, `depth` the largest
// prime the hits it tests now are sieved with (0: the table's), and `done` ends
// the chunk; `wants` is the windows the worker asks for in its next chunk (0: no
// wish).
struct WorkerReport {
  int64_t from = 0;
  int64_t to = 0;
  std::vector<FoundQuadruplet> finds;
  SearchCounts finished;
  SearchCounts work;
  double seconds = 0;
  uint64_t depth = 0;
  bool done = false;
  int64_t wants = 0;
};

std::string report_body(const WorkerReport& report);
// The report, with every find and counter checked as above, from <= to below
// WINDOW_LIMIT, the finds in ascending order within windows from .. to, at most
// SCAN_STEPS hits a finished window, and seconds a finite number from 0 on.
WorkerReport read_report(const std::string& body);
