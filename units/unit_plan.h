// Splitting a run into work units: one line of norvane-cli's arguments per unit,
// ready for a Slurm job array (`eval norvane-cli $line`), an HTCondor submit file
// (`queue unit from units.txt`) or a BOINC workunit's input. Each line holds every
// argument of the run, then the unit's --windows and --unit-result.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/run_arguments.h"

struct PlanRequest {
  // The run. Its --windows, when given, are the windows to plan (a run without
  // --max-windows needs them); otherwise windows 0 to --max-windows - 1.
  RunArguments run;
  std::optional<std::string> start_file;  // the start is read from this file by every unit
  int64_t unit_windows = 0;               // windows per unit (the last may hold fewer)
  std::string result_prefix = "unit-";    // unit results: <prefix><first window>.json
};

// A run that cannot be split so: the message says why.
class PlanError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<std::string> plan_lines(const PlanRequest& request);
