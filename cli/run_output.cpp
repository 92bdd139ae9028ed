// The texts of a console run: finds, notes, end lines and the closing lines.
#include "cli/run_output.h"

#include <algorithm>
#include <clocale>
#include <csignal>
#include <functional>
#include <nlohmann/json.hpp>

#include "cli/console.h"
#include "mp/mp_base.h"
#include "mp/mp_number.h"
#include "search/run_origin.h"
#include "search/search_limits.h"
#include "texts/output_lines.h"
#include "texts/start_text.h"
#include "texts/time_text.h"

namespace {

constexpr const char* MEMBER_NAMES[4] = {"n", "n+2", "n+6", "n+8"};

// The window's line breaks (CR LF) as the console's (LF).
std::string console_lines(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR goes only when an LF follows it, so "a\r\nb" becomes "a\nb" while a lone CR, even as
    // the last character, stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// Reads the decimal point of the C locale in force at the call, and falls back to "." where the
// locale gives none.
std::string decimal_separator() {
  const char* point = std::localeconv()->decimal_point;
  return point && *point ? point : ".";
}

// A start text for `number` that the run does not replace: padded with zeros after
// the sign to ten characters.
std::string start_text_for(const mp_int& number) {
  std::string text;
  mp_decimal(number, text);
  // The zeros go in behind a minus sign, since before it the text would no longer be a number: -5
  // becomes -000000005, ten characters with the sign.
  const size_t sign = text[0] == '-' ? 1 : 0;
  if (text.size() < SHORTEST_START) text.insert(sign, SHORTEST_START - text.size(), '0');
  return text;
}

}  // namespace

std::string find_output(const FoundQuadruplet& find, const RunArguments& run, const std::array<bool, 4>& bpsw,
                        double seconds) {
  std::string text;
  // The text form uses neither `bpsw` nor `seconds`; a failed test shows there only through
  // bpsw_notes.
  if (run.format == OutputFormat::text) {
    for (const FoundMember& member : find.members) text += console_lines(entry_text(member)) + "\n";
    // Goes by the count asked for, not by the finds so far, so the first of several is already
    // followed by the empty line.
    if (run.count > 1) text += "\n";
    return text;
  }
  nlohmann::ordered_json members = nlohmann::ordered_json::array();
  for (const FoundMember& member : find.members) members.push_back({{"f", member.f}, {"q", member.cofactor}});
  // An ordered_json writes its keys in the order given here, where a plain json object would sort
  // them.
  const nlohmann::ordered_json object = {{"n", find.members[0].member},
                                         {"members", members},
                                         {"window", find.window},
                                         {"bpsw", std::all_of(bpsw.begin(), bpsw.end(), std::identity())},
                                         {"seconds", seconds}};
  return object.dump() + "\n";
}

std::vector<std::string> bpsw_notes(const std::string& program, const FoundQuadruplet& find,
                                    const std::array<bool, 4>& bpsw) {
  std::vector<std::string> notes;
  // One index serves all three arrays, so bpsw[i] must be the result for find.members[i], in the
  // order n, n+2, n+6, n+8.
  for (size_t i = 0; i < bpsw.size(); ++i) {
    if (!bpsw[i])
      notes.push_back(program + ": note: the cofactor of " + MEMBER_NAMES[i] + " = " + std::to_string(find.members[i].f) +
                      "*" + find.members[i].cofactor + " (n = " + find.members[0].member +
                      ") fails the Baillie-PSW test: it is a base-2 pseudoprime, not a prime");
  }
  return notes;
}

std::string end_lines(double seconds) {
  return time_line(time_text(seconds, decimal_separator())) + "\n" + SEPARATOR_LINE + "\n";
}

Ending ending_of(RunEnd how, int32_t found, const RunArguments& run, int signal) {
  switch (how) {
    case RunEnd::error:
      return {EXIT_ERROR, "error", "stopped by an error"};
    case RunEnd::found:
      return {EXIT_FOUND, "found", "found " + std::to_string(found) + " of " + std::to_string(run.count)};
    case RunEnd::window_limit:
      // run_request_for ends a unit's request at unit_end(), so reaching the window limit means
      // the unit is complete and counts as success.
      if (run.is_unit()) return {EXIT_FOUND, "unit searched", "unit searched"};
      return {EXIT_WINDOW_LIMIT, "window limit", "stopped by --max-windows"};
    // Only a stopped run goes on to the second switch, where the signal decides; the other ends
    // ignore `signal`.
    case RunEnd::stopped:
      break;
  }
  switch (signal) {
    case SIGTERM:
      // The shell's convention for a death by signal: SIGTERM, 15 on Linux, gives 143.
      return {128 + signal, "terminated", "terminated (SIGTERM)"};
    case SIGHUP:
      return {128 + signal, "hangup", "hung up (SIGHUP)"};
    default:
      // Also taken for a signal not listed above, which is then reported as SIGINT with status
      // 130.
      return {128 + SIGINT, "interrupted", "interrupted (SIGINT)"};
  }
}

std::string closing_json_line(const Ending& ending, const RunTotals& totals, const std::string& error) {
  nlohmann::ordered_json closing = {{"end", ending.json},
                                    {"found", totals.found},
                                    {"windows", totals.windows},
                                    {"numbers", totals.windows * SIEVE_WINDOW_SIZE},
                                    {"hits", totals.counts.hits}};
  // At depth 0 both keys are left out rather than written as zero, so a reader of the line must
  // not count on them.
  if (totals.sieve_depth > 0) {
    closing["hits_left"] = totals.counts.hits_left;
    closing["sieve_depth"] = totals.sieve_depth;
  }
  closing["fermat_tests"] = totals.counts.fermat_tests;
  closing["seconds"] = totals.seconds;
  if (!error.empty()) closing["error"] = error;
  return closing.dump() + "\n";
}

// Ends without a line break, so that the text of where_it_got_to, which opens with "; ", can
// follow on the same line.
std::string closing_line(const std::string& program, const Ending& ending, const RunTotals& totals) {
  return program + ": " + ending.text + ": " + totals_text(totals);
}

std::string where_it_got_to(const mp_int& origin, int64_t first_unfinished, const std::string& last_find) {
  mp_number last;  // the last number searched in order
  window_origin(origin, first_unfinished, last);
  mp_sub_d(last, 1, last);
  if (!last_find.empty()) {
    // After the last quadruplet written when it lies in or beyond the first window
    // not finished in order (the run left that window at it, and a run from the
    // window would write it again; the start n + 9 makes n + 10 the next candidate).
    mp_number find_end;  // the last member of the last find
    mp_read_decimal(find_end, last_find);
    mp_add_d(find_end, 8, find_end);
    // The larger of the two wins. With a last find of 191 and a window bound below 199, `last`
    // becomes 199 and the start printed is 0000000200.
    if (mp_cmp(find_end, last) > 0) mp_copy(find_end, last);
  }
  // The text is taken before `last` is raised by one, because the same number then serves as the
  // next start.
  std::string last_text;
  mp_decimal(last, last_text);
  mp_add_d(last, 1, last);
  const std::string next = start_text_for(last);
  // A start of exactly LONGEST_ARGUMENT characters still goes on the command line; one more and
  // the file is named instead.
  return "; searched up to " + last_text + "; continue with " +
         (next.size() > LONGEST_ARGUMENT ? "a --start-file holding " : "--start ") + next;
}
