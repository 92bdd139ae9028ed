// Work units run as a user runs them: norvane-cli on a unit's windows, norvane-units
// on their results, and what a run wrote reduced to what does not differ from run
// to run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/cli/cli_support.h"

Outcome run_units(const std::vector<std::string>& args);

// The unit of a run's windows first .. first + count - 1, searched on `threads`
// threads; its result in `result`.
Outcome run_unit(const std::vector<std::string>& run, int64_t first, int64_t count, int threads,
                 const std::string& result);

// What a run wrote, without what differs from run to run: its output without the
// time line and the JSON lines' seconds, and its closing line without the time.
std::string output_without_times(const std::string& out);
std::string closing_without_time(const std::string& err);
std::string without_times(const Outcome& o);
