// The texts a console run writes, in one place for the run itself and for the merge
// of its work units, which writes exactly what the run would have: a find's lines
// (the window's text or a JSON line) and the note on a cofactor that fails the
// Baillie-PSW test, the end lines, and how the run ended: its exit status, closing
// JSON object and closing line.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cli/progress_text.h"
#include "cli/run_arguments.h"
#include "mp/mp_types.h"
#include "search/found_quadruplet.h"
#include "search/search_events.h"

// A find as a run with these arguments writes it, `seconds` into the run: its four
// entries (and an empty line when more than one quadruplet is wanted), or one JSON
// line (n, each member's f and q, its window, "bpsw", the seconds).
std::string find_output(const FoundQuadruplet& find, const RunArguments& run, const std::array<bool, 4>& bpsw,
                        double seconds);
// The notes on standard error, one for each cofactor that fails the Baillie-PSW test.
std::vector<std::string> bpsw_notes(const std::string& program, const FoundQuadruplet& find,
                                    const std::array<bool, 4>& bpsw);
// The end of the text of every run not ended by an error: the time line and the
// separator.
std::string end_lines(double seconds);

// How a run ended.
struct Ending {
  int status;        // the exit status
  std::string json;  // the "end" of the closing JSON object
  std::string text;  // for the closing line
};
// found: the quadruplets found; signal: the one that stopped it (RunEnd::stopped).
Ending ending_of(RunEnd how, int32_t found, const RunArguments& run, int signal);
// The closing JSON line of a run with --format jsonl; `error` the message of an
// error that ended it, empty otherwise.
std::string closing_json_line(const Ending& ending, const RunTotals& totals, const std::string& error);
// "<program>: <how it ended>: <totals>", the closing line before where the run got to.
std::string closing_line(const std::string& program, const Ending& ending, const RunTotals& totals);
// The longest argument Linux passes to a program (MAX_ARG_STRLEN): a longer start is
// given in a file.
constexpr size_t LONGEST_ARGUMENT = 131072 - 1;

// "; searched up to <last>; continue with --start <next>": where the search got to
// in order, from the first window not finished in order and the n of the last
// quadruplet written (empty: none), and the start that goes on from there.
std::string where_it_got_to(const mp_int& origin, int64_t first_unfinished, const std::string& last_find);
