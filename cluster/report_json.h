// The JSON forms of what a cluster worker reports: the report itself, a find (its
// window, each member with its f and q, and the work of its window up to it) and the
// counters of its work. Free of MPI, so that the coordinator's simulation carries reports exactly as
// the cluster does. A report comes from another process: the readers check
// everything and refuse what a worker could not have sent.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "search/found_quadruplet.h"
#include "search/search_counts.h"

// A report that cannot be used: the message says why.
class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

nlohmann::json to_json(const FoundQuadruplet& quadruplet);
// The find, which must be one the member test could have made: a window from 0 on
// and four members n, n+2, n+6, n+8 (n ending in 1), each in decimal with a prime
// f from 3 to 32767 and q = member / f exactly, and valid counters of its window's
// work. Raises ReportError otherwise.
FoundQuadruplet quadruplet_from_json(const nlohmann::json& find);
nlohmann::json to_json(const SearchCounts& counts);
// The five counters, each an integer from 0 on; raises ReportError otherwise.
SearchCounts counts_from_json(const nlohmann::json& counts);

// A worker's report on its chunk: windows from .. to - 1 are finished (continuing its
// earlier reports), with `finished` their work; `finds` are its finds since its last
// report, in ascending order (the last may lie in window `to`, not finished yet);
// `work` is all it did since its last report, `seconds` the time its windows from ..
// to - 1 took, and `done` ends the chunk.
struct WorkerReport {
  int64_t from = 0;
  int64_t to = 0;
  std::vector<FoundQuadruplet> finds;
  SearchCounts finished;
  SearchCounts work;
  double seconds = 0;
  bool done = false;
};

nlohmann::json to_json(const WorkerReport& report);
// The report, with every find and counter checked as above, from <= to and seconds a
// finite number from 0 on. Raises ReportError otherwise.
WorkerReport report_from_json(const nlohmann::json& report);
