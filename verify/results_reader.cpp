// The finds of a results file, from the window's lines or from JSON lines.
#include "verify/results_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "mp/mp_base.h"
#include "mp/mp_number.h"

namespace {

using nlohmann::json;

// Turns a results file into a list of finds, choosing the format line by line. read_results
// gathers four pairs of text lines into one find, or passes a JSON object to read_find_object;
// read_results_file opens the file and puts its path before any message. Numbers leave here as
// plain digits, which the later arithmetic relies on. The first line that fits no known form
// raises ResultsError, and no partial list is returned.
bool is_decimal(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ResultsError line_error(int64_t line, const std::string& what) {
  return ResultsError("line " + std::to_string(line) + ": " + what);
}

// A member's second line as the window writes it: "  = f · q".
bool read_factor_line(const std::string& text, ClaimedMember& member) {
  static const std::string LEAD = "  = ";
  static const std::string TIMES = " \u00B7 ";
  if (!text.starts_with(LEAD)) return false;
  // For "  = 7 · 13" this gives f "7" and q "13". The sizes are in bytes, so the dot's encoded
  // length is counted properly.
  const size_t times = text.find(TIMES, LEAD.size());
  if (times == std::string::npos) return false;
  member.f = text.substr(LEAD.size(), times - LEAD.size());
  member.q = text.substr(times + TIMES.size());
  // The member is filled even when this is false, so a caller must not use it then.
  return is_decimal(member.f) && is_decimal(member.q);
}

// A find of a JSON line: {"n": "...", "members": [{"f": F, "q": "..."} x 4], ...}.
ClaimedFind read_find_object(const json& object, int64_t line) {
  ClaimedFind find;
  find.line = line;
  // The caller has checked that both keys exist; at() would otherwise raise a JSON exception
  // instead of a ResultsError.
  const json& n = object.at("n");
  if (!n.is_string() || !is_decimal(n.get<std::string>())) throw line_error(line, "\"n\" is not a decimal number");
  const json& members = object.at("members");
  if (!members.is_array() || members.size() != 4) throw line_error(line, "\"members\" is not a list of four");
  // A JSON find states only n, so the member texts are computed: "101" gives 101, 103, 107 and
  // 109.
  mp_number first(n.get<std::string>().c_str());
  mp_number value;
  for (size_t i = 0; i < 4; ++i) {
    const json& m = members[i];
    const std::string name = std::string("\"members\" of ") + MEMBER_NAMES[i];
    // The keys must be known to exist before the lookups below, because operator[] on a constant
    // object does not handle a missing one.
    if (!m.is_object() || !m.contains("f") || !m.contains("q")) throw line_error(line, name + " lacks f or q");
    // Refuses negative numbers, fractions and strings, so the 64-bit read below is exact.
    if (!m["f"].is_number_unsigned()) throw line_error(line, name + ": f is not a whole number");
    if (!m["q"].is_string() || !is_decimal(m["q"].get<std::string>()))
      throw line_error(line, name + ": q is not a decimal number");
    mp_add_d(first, static_cast<mp_digit>(MEMBER_OFFSETS[i]), value);
    mp_decimal(value, find.members[i].member);
    find.members[i].f = std::to_string(m["f"].get<uint64_t>());
    find.members[i].q = m["q"].get<std::string>();
  }
  return find;
}

}  // namespace

std::vector<ClaimedFind> read_results(std::istream& in) {
  std::vector<ClaimedFind> finds;
  ClaimedFind find;       // the find whose members are being read
  size_t members = 0;     // of it, read so far
  std::string text;
  int64_t line = 0;
  // Captures by reference, so the message shows the state when it is thrown. A file that ends
  // after the third member's number reports 2, as that member has no factors yet.
  auto unfinished = [&] {
    return line_error(find.line, "the find starting here has " + std::to_string(members) + " of its 4 members");
  };
  while (std::getline(in, text)) {
    ++line;
    // getline removes only the line feed, and the file is opened in binary mode, so a carriage
    // return stays.
    if (text.ends_with('\r')) text.pop_back();  // the window's line breaks
    if (is_decimal(text)) {  // a member, followed by its factors
      if (members == 0) find.line = line;
      find.members[members].member = text;
      if (!std::getline(in, text)) throw unfinished();
      ++line;
      if (text.ends_with('\r')) text.pop_back();
      if (!read_factor_line(text, find.members[members]))
        throw line_error(line, "'" + text.substr(0, 60) + "' is not the line \"  = f \u00B7 q\" of the member above");
      // Going back to 0 keeps the index below 4 and lets the same object take the next find, as
      // all its fields are overwritten.
      if (++members == 4) {
        finds.push_back(find);
        members = 0;
      }
      continue;
    }
    // Inside a find even a blank line or a separator is an error, so this stands before the lines
    // that may be skipped.
    if (members != 0) throw unfinished();
    if (text.empty() || text.starts_with("Zeit: ") || text == "----------") continue;
    if (text.starts_with("{")) {
      json object;
      try {
        object = json::parse(text);
      } catch (const json::exception&) {
        throw line_error(line, "not a JSON object");
      }
      if (!object.is_object()) throw line_error(line, "not a JSON object");
      // Tested before the find's keys, since a closing object need not have them.
      if (object.contains("end")) continue;  // a run's closing object
      if (!object.contains("n") || !object.contains("members"))
        throw line_error(line, "a JSON object that is neither a find nor a closing object");
      finds.push_back(read_find_object(object, line));
      continue;
    }
    throw line_error(line, "'" + text.substr(0, 60) + "' is neither a find nor a line the search writes");
  }
  // Catches a file that ends between members, after one to three complete pairs.
  if (members != 0) throw unfinished();
  return finds;
}

std::vector<ClaimedFind> read_results_file(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) throw ResultsError("cannot read '" + path + "': " + std::strerror(errno));
  // A device or a pipe may never end.
  if (!S_ISREG(status.st_mode)) throw ResultsError("'" + path + "' is not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ResultsError("cannot read '" + path + "': " + std::strerror(errno));
  try {
    return read_results(in);
  } catch (const ResultsError& e) {
    throw ResultsError("'" + path + "', " + e.what());
  }
}
