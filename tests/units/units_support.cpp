// Running work units and comparing what they wrote.
#include "tests/units/units_support.h"

#include <nlohmann/json.hpp>

// Starts the programs of work units through run_program and run_cli, and strips the run times from
// what they wrote so that two runs can be compared as plain strings. without_times joins the
// cleaned output and the cleaned closing line.
Outcome run_units(const std::vector<std::string>& args) { return run_program(NORVANE_UNITS_PATH, args); }

Outcome run_unit(const std::vector<std::string>& run, int64_t first, int64_t count, int threads,
                 const std::string& result) {
  // The range is passed as first:count, not first:last: first 4 and count 3 give "4:3", which
  // covers windows 4 to 6.
  return run_cli(joined(run, {"--windows", std::to_string(first) + ":" + std::to_string(count), "--unit-result", result,
                              "-t", std::to_string(threads), "-q"}));
}

std::string output_without_times(const std::string& out) {
  std::string kept;
  for (const std::string& line : split_lines(out)) {
    if (line.starts_with("Zeit: ")) continue;
    // Parsing without exceptions turns a plain text line into a discarded value, which is no
    // object, so the line is kept as it stands.
    nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    if (object.is_object()) {
      object.erase("seconds");
      kept += object.dump() + "\n";
    } else {
      kept += line + "\n";
    }
  }
  return kept;
}

std::string closing_without_time(const std::string& err) {
  std::string line = closing_line(err);  // "..., 3 found, 1.2 s; searched up to ..."
  const size_t searched = line.find("; searched up to ");
  // Searching backwards from "; searched up to " finds the comma before the time: "3 found, 1.2 s;
  // searched" becomes "3 found; searched".
  const size_t time = line.rfind(", ", searched);
  if (searched != std::string::npos && time != std::string::npos) line.erase(time, searched - time);
  return line;
}

std::string without_times(const Outcome& o) { return output_without_times(o.out) + closing_without_time(o.err) + "\n"; }
