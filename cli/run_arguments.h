// The arguments that make a run what it is, in one table. Each row is one option of
// the console: its name, the kind of its value, its default, the check of a value and
// its help line. The table drives the command line's run options, the arguments a
// checkpoint keeps and a resumed run compares, the JSON a cluster's workers are set up
// with, and the run request. A new run option is one row (and its field).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>
#include <string>

#include "search/run_request.h"

enum class OutputFormat { text, jsonl };

// The arguments of a run; a default-constructed one holds every row's default.
struct RunArguments {
  RunArguments();

  std::string start;
  std::string max_divisor;  // as a whole number in decimal; empty: the window's default
  std::string min_divisor;
  int32_t count = 0;
  int64_t max_windows = 0;  // 0: no limit
  OutputFormat format = OutputFormat::text;
  std::string output;  // results file, an absolute path; empty: none
  SieveDepth sieve;
  // A work unit: the windows unit_first .. unit_first + unit_windows - 1 of the run,
  // all of them searched whatever the count; unit_windows 0: the whole run.
  int64_t unit_first = 0;
  int64_t unit_windows = 0;
  std::string unit_result;  // the unit's result file, an absolute path; empty: none

  bool is_unit() const { return unit_windows > 0; }
  int64_t unit_end() const { return unit_first + unit_windows; }
};

// A value that a row does not take: the message says why, without the option's name.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RunArgument {
  const char* name;        // the long option without its dashes; its JSON key has '_' for '-'
  const char* short_name;  // such as "-o"; nullptr for none
  const char* type_name;   // what --help shows for the value
  const char* help;        // the help line, which the table ends with the default
  const char* default_text;
  const char* help_default;  // the default as --help shows it, where not default_text
  enum class Json { text, integer } json;
  bool optional_in_json;   // checkpoints written before the row lack it: the default then
  bool changes_on_resume;  // a resumed run may give it anew
  // The value as its option's text: what set() reads back to the same value.
  std::string (*get)(const RunArguments&);
  // Reads and checks the option's text; raises ArgumentError.
  void (*set)(RunArguments&, const std::string& text);
  // The value as messages show it, where not get()'s text (nullptr: get()).
  std::string (*shown)(const RunArguments&);
};

std::span<const RunArgument> run_argument_table();

// "--name" of a row, and its help line with the default.
std::string option_name(const RunArgument& row);
std::string help_line(const RunArgument& row);
// The value of `row` in `arguments` as a message shows it.
std::string shown_value(const RunArgument& row, const RunArguments& arguments);

// Every row's value, by its JSON key: the checkpoint's "arguments", the body of a
// cluster worker's setup.
nlohmann::json arguments_to_json(const RunArguments& arguments);
// Reads such an object through each row's check; a row that is missing (unless it
// is optional), of the wrong JSON kind or refused by its check raises ArgumentError
// naming its key.
RunArguments arguments_from_json(const nlohmann::json& object);

// The sieve depth as --sieve-depth takes it: "auto", "table", or the largest prime.
std::string sieve_depth_text(const SieveDepth& sieve);
