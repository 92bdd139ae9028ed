// The JSON of what a worker reports: the report on its chunk, a find (its window,
// each member with its f and q, and the work of its window up to it) and the
// counters of its work. A report comes from another process: the readers check
// everything that can be checked without the run (chunk_reports.h checks a report
// against its chunk) and refuse with MessageError what no worker could have sent.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cluster/messages.h"
#include "search/found_quadruplet.h"
#include "search/search_counts.h"

nlohmann::json to_json(const FoundQuadruplet& quadruplet);
// The find, which must be one the member test could have made: a window from 0 on
// below WINDOW_LIMIT, four members n, n+2, n+6, n+8 (n ending in 1), each in
// decimal with a prime f from 3 to 32767 and q = member / f exactly, and the work
// of its window up to it, which holds it (counts_add_up, a hit tested and its four
// Fermat tests passed).
FoundQuadruplet quadruplet_from_json(const nlohmann::json& find);
nlohmann::json to_json(const SearchCounts& counts);
// The five counters, each an integer from 0 on, that add up (counts_add_up).
SearchCounts counts_from_json(const nlohmann::json& counts);
// Whether the counters could be the work of whole member tests: hits left at most
// the hits, hits tested at most those left, one to four Fermat tests a hit tested,
// passes at most the tests, and at most one test a hit tested that did not pass.
bool counts_add_up(const SearchCounts& counts);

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
