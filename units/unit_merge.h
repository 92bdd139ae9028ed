// The units of a run merged into the run they make up: its finds in order up to the
// count it wants, its totals, how it ended and where it got to, exactly as one run
// over all their windows would have had them. Units that cannot make one run are
// refused, each problem named: results of another run or depth, windows searched
// twice, windows searched by none before the run's end.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/progress_text.h"
#include "cli/unit_result.h"
#include "search/search_events.h"

struct NamedUnitResult {
  std::string file;
  UnitResult result;
};

struct MergedRun {
  RunArguments arguments;       // the run's, without a unit's windows and result
  std::vector<UnitFind> finds;  // those the run writes, their work and seconds counted from its start
  RunEnd how = RunEnd::window_limit;
  RunTotals totals;             // windows: the first not finished in order
};

// The problems of a set of units, one a line of the message.
class MergeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

MergedRun merge_units(std::vector<NamedUnitResult> units);
