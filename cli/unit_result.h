// The result of a work unit: what a host says it did, as one JSON document that
// a second host's result is compared with and that the merge of a run's units reads.
// It holds the run's arguments (the unit's windows among them), the deep sieve's
// depth, the finds with the unit's work up to each, the unit's work and time, and
// its digest (cli/unit_digest.h). Written atomically; read with every check, since
// a result may come from any host.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/run_arguments.h"
#include "search/found_quadruplet.h"
#include "search/search_counts.h"

struct UnitFind {
  FoundQuadruplet quadruplet;  // its members and window (work_in_window is not kept)
  SearchCounts work;           // the unit's work from its first window up to and including it
  double seconds = 0;          // into the unit
};

struct UnitResult {
  RunArguments arguments;    // the run's, with the unit's windows
  uint64_t sieve_depth = 0;  // the largest prime its hits were sieved with (0: the table's)
  std::vector<UnitFind> finds;
  SearchCounts work;         // of all its windows
  double seconds = 0;
  std::string digest;        // 64 hexadecimal digits
};

constexpr int UNIT_RESULT_VERSION = 1;

// A unit result that cannot be used: the message says why.
class UnitResultError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Its document, in the order a reader meets its parts: the arguments, the depth, the
// finds, the work, the time, the digest.
nlohmann::ordered_json unit_result_json(const UnitResult& result);
// Raises UnitResultError for anything its writer could not have written.
UnitResult unit_result_from_json(const nlohmann::json& document);
// Writes the result to `path` atomically; raises UnitResultError.
void write_unit_result(const std::string& path, const UnitResult& result);
// Reads and checks the result in `path` (a regular file); raises UnitResultError.
UnitResult read_unit_result(const std::string& path);

// The finds of a unit as its result and its checkpoints keep them, and back; the
// reader checks each against the run's arguments and raises UnitResultError.
nlohmann::ordered_json unit_finds_json(const std::vector<UnitFind>& finds);
std::vector<UnitFind> unit_finds_from_json(const nlohmann::json& finds, const RunArguments& arguments);
