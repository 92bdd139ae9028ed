// The table of a run's arguments, and what is made of it.
#include "cli/run_arguments.h"

#include <filesystem>

#include "cli/number_text.h"
#include "search/search_limits.h"

namespace {

// A whole number from lo to hi in the console's syntax; otherwise ArgumentError
// "'<text>' is not a whole number from <lo text> to <hi text>".
int64_t whole_in(const std::string& text, int64_t lo, int64_t hi, const std::string& lo_text,
                 const std::string& hi_text) {
  const std::optional<int64_t> value = read_whole_number(text);
  if (!value || *value < lo || *value > hi)
    throw ArgumentError("'" + text + "' is not a whole number " + range_text(lo_text, hi_text));
  return *value;
}

// Run windows stop at 10^12: a trillion windows is 10^18 numbers, more than any run
// searches, and keeps every count of a run far inside 64 bits.
constexpr int64_t MAX_RUN_WINDOWS = 1000000000000;

// A work unit's windows, "FIRST:COUNT": FIRST from 0, COUNT from 1, all of them
// below the last window a run may have.
void read_unit_windows(RunArguments& a, const std::string& text) {
  const ArgumentError refused("'" + text + "' is not FIRST:COUNT, a first window from 0 and a count of windows from 1, "
                              "together below 10^12");
  const size_t colon = text.find(':');
  if (colon == std::string::npos) throw refused;
  const std::optional<int64_t> first = read_whole_number(text.substr(0, colon));
  const std::optional<int64_t> count = read_whole_number(text.substr(colon + 1));
  if (!first || !count || *first < 0 || *count < 1 || *first > MAX_RUN_WINDOWS - *count) throw refused;
  a.unit_first = *first;
  a.unit_windows = *count;
}

// A divisor field: any whole number (the bounds apply as the window applies them,
// each with a note), kept as typed; empty for the window's default.
std::string divisor_text(const std::string& text) {
  if (!text.empty() && !read_whole_number(text)) throw ArgumentError("'" + text + "' is not a whole number");
  return text;
}


// The deep sieve's depth ends below 2^64, where primesieve's primes end.
constexpr uint64_t MAX_SIEVE_DEPTH = 10000000000000000000u;

// What --sieve-memory takes: a whole number of bytes, or of K, M, G, T, P (binary
// multiples), from 1M to 1P.
uint64_t memory_size(const std::string& text) {
  const ArgumentError refused("'" + text + "' is not a size " + range_text("1M", "1P") +
                              " (bytes, or with K, M, G, T, P)");
  static const std::string SUFFIXES = "KMGTP";
  std::string number = text;
  unsigned shift = 0;
  const size_t suffix = text.empty() ? std::string::npos
                                     : SUFFIXES.find(static_cast<char>(std::toupper(static_cast<unsigned char>(text.back()))));
  if (suffix != std::string::npos) {
    number.pop_back();
    shift = 10 * static_cast<unsigned>(suffix + 1);
  }
  const std::optional<uint64_t> value = read_unsigned_number(number);
  if (!value || *value > (UINT64_MAX >> shift)) throw refused;
  const uint64_t bytes = *value << shift;
  if (bytes < (uint64_t{1} << 20) || bytes > (uint64_t{1} << 50)) throw refused;
  return bytes;
}

std::string json_key(const RunArgument& row) {
  std::string key = row.name;
  for (char& c : key)
    if (c == '-') c = '_';
  return key;
}

}  // namespace

RunArguments::RunArguments() {
  for (const RunArgument& row : run_argument_table())
    if (*row.default_text) row.set(*this, row.default_text);  // an empty one: the field's own
}

// Built on first use, so that a RunArguments made during static initialisation
// finds it complete.
std::span<const RunArgument> run_argument_table() {
  // The window's default start: 99 ones and a 0.
  static const std::string DEFAULT_START = std::string(99, '1') + "0";

  static const RunArgument TABLE[] = {
    {"start", nullptr, "TEXT", "start number in decimal", DEFAULT_START.c_str(), "99 ones, 0", RunArgument::Json::text, false, false,
     [](const RunArguments& a) { return a.start; },
     [](RunArguments& a, const std::string& text) { a.start = text; }, nullptr},
    {"max-divisor", nullptr, "N", "largest small divisor f (see below)", "10000",
     nullptr, RunArgument::Json::text, false, false, [](const RunArguments& a) { return a.max_divisor; },
     [](RunArguments& a, const std::string& text) { a.max_divisor = divisor_text(text); }, nullptr},
    {"min-divisor", nullptr, "N", "smallest small divisor f", "3", nullptr, RunArgument::Json::text,
     false, false, [](const RunArguments& a) { return a.min_divisor; },
     [](RunArguments& a, const std::string& text) { a.min_divisor = divisor_text(text); }, nullptr},
    {"count", nullptr, "N", "quadruplets wanted, from 1 to 100", "1", nullptr, RunArgument::Json::integer, false, false,
     [](const RunArguments& a) { return std::to_string(a.count); },
     [](RunArguments& a, const std::string& text) { a.count = static_cast<int32_t>(whole_in(text, 1, 100, "1", "100")); },
     nullptr},
    {"max-windows", nullptr, "N", "windows to search, from 0 to 10^12", "0", "0: none",
     RunArgument::Json::integer, false, true, [](const RunArguments& a) { return std::to_string(a.max_windows); },
     [](RunArguments& a, const std::string& text) { a.max_windows = whole_in(text, 0, MAX_RUN_WINDOWS, "0", "10^12"); },
     [](const RunArguments& a) {
       return a.max_windows == 0 ? std::string("no limit")
                                 : "a limit of " + std::to_string(a.max_windows) + (a.max_windows == 1 ? " window" : " windows");
     }},
    {"format", nullptr, "text|jsonl", "the window's lines, or JSON lines", "text", nullptr, RunArgument::Json::text,
     false, false, [](const RunArguments& a) { return std::string(a.format == OutputFormat::jsonl ? "jsonl" : "text"); },
     [](RunArguments& a, const std::string& text) {
       if (text != "text" && text != "jsonl") throw ArgumentError("'" + text + "' is neither text nor jsonl");
       a.format = text == "jsonl" ? OutputFormat::jsonl : OutputFormat::text;
     },
     nullptr},
    {"output", "-o", "FILE", "append each find to FILE, synced at once", "", nullptr, RunArgument::Json::text, false,
     false, [](const RunArguments& a) { return a.output; },
     [](RunArguments& a, const std::string& text) {
       if (text.empty()) throw ArgumentError("the file name is empty");
       a.output = std::filesystem::absolute(text).string();
     },
     nullptr},
    {"sieve-depth", nullptr, "auto|table|P", "deep sieve: as pays, none, or to P", "auto", nullptr,
     RunArgument::Json::text, true, false, [](const RunArguments& a) { return sieve_depth_text(a.sieve); },
     [](RunArguments& a, const std::string& text) {
       if (text == "auto" || text == "table") {
         a.sieve.mode = text == "auto" ? SieveDepth::Mode::automatic : SieveDepth::Mode::table;
         a.sieve.depth = 0;
         return;
       }
       const std::optional<uint64_t> depth = read_unsigned_number(text);
       if (!depth || *depth <= static_cast<uint64_t>(LARGEST_TABLE_PRIME) || *depth > MAX_SIEVE_DEPTH)
         throw ArgumentError("'" + text + "' is neither auto nor table nor a whole number " +
                             range_text(std::to_string(LARGEST_TABLE_PRIME + 1), "10^19") +
                             " (above the table's largest prime)");
       a.sieve.mode = SieveDepth::Mode::fixed;
       a.sieve.depth = *depth;
     },
     nullptr},
    {"sieve-memory", nullptr, "SIZE", "the deep sieve's memory, from 1M to 1P", "1G", nullptr,
     RunArgument::Json::integer, true, false, [](const RunArguments& a) { return std::to_string(a.sieve.memory_bytes); },
     [](RunArguments& a, const std::string& text) { a.sieve.memory_bytes = memory_size(text); }, nullptr},
    {"windows", nullptr, "FIRST:COUNT", "search these windows alone: a work unit", "", nullptr,
     RunArgument::Json::text, true, false,
     [](const RunArguments& a) {
       return a.is_unit() ? std::to_string(a.unit_first) + ":" + std::to_string(a.unit_windows) : std::string();
     },
     read_unit_windows, nullptr},
    {"unit-result", nullptr, "FILE", "write the work unit's result to FILE", "", nullptr, RunArgument::Json::text,
     true, false, [](const RunArguments& a) { return a.unit_result; },
     [](RunArguments& a, const std::string& text) {
       if (text.empty()) throw ArgumentError("the file name is empty");
       a.unit_result = std::filesystem::absolute(text).string();
     },
     nullptr},
};
  return TABLE;
}

std::string option_name(const RunArgument& row) { return std::string("--") + row.name; }

std::string help_line(const RunArgument& row) {
  const char* shown = row.help_default ? row.help_default : row.default_text;
  return *shown ? std::string(row.help) + " (" + shown + ")" : row.help;
}

std::string shown_value(const RunArgument& row, const RunArguments& arguments) {
  return row.shown ? row.shown(arguments) : row.get(arguments);
}

nlohmann::json arguments_to_json(const RunArguments& arguments) {
  nlohmann::json object = nlohmann::json::object();
  for (const RunArgument& row : run_argument_table()) {
    const std::string text = row.get(arguments);
    object[json_key(row)] = row.json == RunArgument::Json::integer ? nlohmann::json(std::stoll(text)) : nlohmann::json(text);
  }
  return object;
}

RunArguments arguments_from_json(const nlohmann::json& object) {
  if (!object.is_object()) throw ArgumentError("the arguments are not an object");
  RunArguments arguments;
  for (const RunArgument& row : run_argument_table()) {
    const std::string key = json_key(row);
    if (!object.contains(key)) {
      if (row.optional_in_json) continue;
      throw ArgumentError(key + ": missing");
    }
    const nlohmann::json& value = object[key];
    std::string text;
    if (row.json == RunArgument::Json::integer && value.is_number_integer()) {
      text = value.is_number_unsigned() ? std::to_string(value.get<uint64_t>()) : std::to_string(value.get<int64_t>());
    } else if (row.json == RunArgument::Json::text && value.is_string()) {
      text = value.get<std::string>();
    } else {
      throw ArgumentError(key + ": not a " + (row.json == RunArgument::Json::integer ? "whole number" : "text"));
    }
    if (text.find('\0') != std::string::npos) throw ArgumentError(key + ": holds a NUL");  // no command line does
    try {
      if (!text.empty() || *row.default_text) row.set(arguments, text);  // else the row's empty default
    } catch (const ArgumentError& e) {
      throw ArgumentError(key + ": " + e.what());
    }
    // A writer writes each value as its row gives it back (a path made absolute,
    // a size in bytes): any other text is not one it wrote.
    if (row.get(arguments) != text) throw ArgumentError(key + ": '" + text + "' is not as the run writes it");
  }
  return arguments;
}

std::string sieve_depth_text(const SieveDepth& sieve) {
  switch (sieve.mode) {
    case SieveDepth::Mode::automatic:
      return "auto";
    case SieveDepth::Mode::table:
      return "table";
    case SieveDepth::Mode::fixed:
      break;
  }
  return std::to_string(sieve.depth);
}
