// norvane-units: a run split into work units (plan), two results of one unit
// compared (compare), and the units merged into the output of the run (merge).
#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>

#include "cli/console.h"
#include "cli/find_check.h"
#include "cli/options.h"
#include "cli/run_output.h"
#include "files/atomic_file.h"
#include "mp/mp_number.h"
#include "search/run_origin.h"
#include "texts/start_text.h"
#include "units/unit_comparison.h"
#include "units/unit_merge.h"
#include "units/unit_plan.h"

namespace {

// Names this program in its own messages and usage hints. The main function parses one subcommand
// and hands its values to plan, merge or compare, whose return value becomes the exit status.
// Results go to standard output or a file; refusals, failures and merge's notes go to standard
// error, so piped output stays free of them.
const char* const PROGRAM = "norvane-units";
// The program whose output a merge writes again.
const char* const RUN_PROGRAM = "norvane-cli";

constexpr int EXIT_DONE = 0;
// Distinct from EXIT_ERROR, so that a script can tell two results that differ from a result that
// could not be read.
constexpr int EXIT_DIFFER = 1;  // compare: the two results differ

const char* const DESCRIPTION =
    "Work units of a search: a run split into ranges of windows that norvane-cli\n"
    "searches anywhere (--windows FIRST:COUNT --unit-result FILE), each unit's result\n"
    "compared with a second host's, and all merged into the output one run would\n"
    "have written.";

const char* const FOOTER =
    "\n"
    "plan writes one line of norvane-cli's arguments per unit to standard output:\n"
    "every argument of the run (given as to norvane-cli; a unit needs --sieve-depth\n"
    "P or table, and the run an end, --max-windows, or the windows to plan as\n"
    "--windows FIRST:COUNT), then the unit's --windows and --unit-result\n"
    "PREFIX<first window>.json.\n"
    "compare says whether two results of one unit agree (the same finds, work and\n"
    "digest of its Fermat tests; the time and the files aside), or names the first\n"
    "place where they differ: the validator's rule.\n"
    "merge writes what norvane-cli would have written for the whole run: its finds\n"
    "and end lines (or JSON lines) on standard output or in FILE, written whole or\n"
    "not at all, and its closing line with the --start that continues it on standard\n"
    "error. It refuses units of other runs or depths, windows in two units, and\n"
    "windows before the run's end in none, naming each.\n"
    "\n"
    "Exit status: 0 done (compare: the results agree), 1 compare: they differ, 2 bad\n"
    "input or an error.\n";

// For arguments that must be given differently: the message is followed by the hint to the help.
// Problems met while reading, merging or writing go through fail, which leaves the hint out.
int refuse(const std::string& command, const std::string& message) {
  std::fprintf(stderr, "%s %s: %s\n%s\n", PROGRAM, command.c_str(), message.c_str(), help_hint(PROGRAM).c_str());
  return EXIT_ERROR;
}

int fail(const std::string& command, const std::string& message) {
  std::fprintf(stderr, "%s %s: %s\n", PROGRAM, command.c_str(), message.c_str());
  return EXIT_ERROR;
}

// Writes `text` to `path` whole or not at all, or to standard output without one.
int write_output(const std::string& command, const std::string& text, const std::string& path) {
  if (path.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    // fwrite may only have filled the buffer, so the flush decides whether the text counts as
    // written.
    return std::fflush(stdout) == 0 ? EXIT_DONE : fail(command, "cannot write to standard output");
  }
  try {
    write_file_atomically(path, text, "the output");
  } catch (const AtomicWriteError& e) {
    return fail(command, e.what());
  }
  return EXIT_DONE;
}

int plan(const std::vector<std::string>& run_options, const std::string& unit_windows, const std::string& prefix) {
  PlanRequest request;
  const char* end = unit_windows.data() + unit_windows.size();
  const auto [stop, error] = std::from_chars(unit_windows.data(), end, request.unit_windows);
  // from_chars takes no leading blank or plus sign and reports an empty or overflowing text as an
  // error. The check of stop refuses trailing characters: "10x" would otherwise be read as 10.
  if (error != std::errc() || stop != end || request.unit_windows < 1)
    return refuse("plan", "--unit-windows: '" + unit_windows + "' is not a whole number from 1 on");
  request.result_prefix = prefix;
  // parse_options expects a program name in front, as in a real argv. The pointers borrow from
  // run_options, which outlives the call.
  std::vector<const char*> argv = {"norvane-units plan"};
  for (const std::string& option : run_options) argv.push_back(option.c_str());
  try {
    const std::optional<Options> options = parse_options(argv[0], static_cast<int>(argv.size()), argv.data());
    // No options and no error means there is no run to plan: the command ends as done without
    // writing a line.
    if (!options) return EXIT_DONE;
    for (const std::string& given : options->given) {
      // start-file is accepted apart from the table because plan_lines writes it itself, in place
      // of the start's row. Any other option outside the table would be missing from the units'
      // lines, so it is refused instead of being dropped silently.
      bool of_the_run = given == "start-file";
      for (const RunArgument& row : run_argument_table()) of_the_run |= given == row.name;
      if (!of_the_run)
        return refuse("plan", "--" + given + " is no argument of the run: give it to each unit's norvane-cli");
    }
    request.run = options->run;
    request.start_file = options->start_file;
  } catch (const UsageError& e) {
    return refuse("plan", e.what());
  }
  std::string text;
  try {
    // All lines are collected before any is written, so a refused plan leaves standard output
    // empty.
    for (const std::string& line : plan_lines(request)) text += line + "\n";
  } catch (const PlanError& e) {
    return refuse("plan", e.what());
  }
  return write_output("plan", text, "");
}

int merge(const std::vector<std::string>& files, const std::string& output) {
  std::vector<NamedUnitResult> units;
  MergedRun run;
  try {
    // The file name travels with its result because merge_units names the files in its problems.
    // The first result that raises UnitResultError ends the command before anything is merged.
    for (const std::string& file : files) units.push_back({file, read_unit_result(file)});
    run = merge_units(std::move(units));
  } catch (const UnitResultError& e) {
    return fail("merge", e.what());
  } catch (const MergeError& e) {
    std::string problems = e.what();
    // A MergeError holds one problem per line, and each is reported under its own prefix. For
    // "a\nb" the first pass takes up to 1 and goes on from 2; the second finds no line break,
    // takes up to the size, 3, and sets from to 4, which ends the loop.
    for (size_t from = 0; from < problems.size();) {
      const size_t line_end = std::min(problems.find('\n', from), problems.size());
      fail("merge", problems.substr(from, line_end - from));
      from = line_end + 1;
    }
    return EXIT_ERROR;
  }
  const RunArguments& arguments = run.arguments;
  std::string text;
  std::vector<std::string> notes;
  for (const UnitFind& find : run.finds) {
    // The checks are made here, once per find, and serve both the notes and the find's own output.
    const std::array<bool, 4> bpsw = bpsw_passes(find.quadruplet);
    for (std::string& note : bpsw_notes(RUN_PROGRAM, find.quadruplet, bpsw)) notes.push_back(std::move(note));
    // The seconds are those merge_units counted from the start of the run, not from the start of
    // the find's unit.
    text += find_output(find.quadruplet, arguments, bpsw, find.seconds);
  }
  const Ending ending = ending_of(run.how, run.totals.found, arguments, 0);
  text += arguments.format == OutputFormat::text ? end_lines(run.totals.seconds)
                                                 : closing_json_line(ending, run.totals, "");
  mp_number origin;
  // The origin must come from the start the run really used, so the replacement rule is applied
  // again: a start of "12345" has 5 characters, fewer than 10, and is read as "100000000".
  read_run_origin(replaces_start(arguments.start) ? REPLACEMENT_START : arguments.start, origin);
  // The closing note is given the first member of the last find, or an empty text when the run
  // found nothing.
  notes.push_back(closing_line(RUN_PROGRAM, ending, run.totals) +
                  where_it_got_to(origin, run.totals.windows,
                                  run.finds.empty() ? std::string() : run.finds.back().quadruplet.members[0].member));
  const int status = write_output("merge", text, output);
  // The notes come only after the output is written, so a failed write is not followed by a
  // closing line that reports the run as complete.
  if (status != EXIT_DONE) return status;
  for (const std::string& note : notes) std::fprintf(stderr, "%s\n", note.c_str());
  return EXIT_DONE;
}

int compare(const std::string& a, const std::string& b) {
  UnitResult first, second;
  try {
    first = read_unit_result(a);
    second = read_unit_result(b);
  } catch (const UnitResultError& e) {
    return fail("compare", e.what());
  }
  // Both results are compared as the JSON documents written from what was read, so layout
  // differences between the two files do not count.
  const std::string difference = first_difference(unit_result_json(first), unit_result_json(second));
  if (difference.empty()) {
    std::printf("%s and %s agree\n", a.c_str(), b.c_str());
    return EXIT_DONE;
  }
  std::printf("%s and %s differ: %s\n", a.c_str(), b.c_str(), difference.c_str());
  return EXIT_DIFFER;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(DESCRIPTION, PROGRAM);
  // Set before any option is added, since an option takes the defaults in force when it is
  // created. With it a repeated option is no error: of --unit-windows 5 --unit-windows 8 the 8
  // counts.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.set_help_flag("-h,--help", "show this help and exit");
  app.set_version_flag("--version", std::string(PROGRAM) + " " NORVANE_VERSION, "show the version and exit");
  app.footer(FOOTER);
  app.get_formatter()->column_width(30);
  // Exactly one subcommand is required, which is why the last line of main can call compare
  // without asking.
  app.require_subcommand(1, 1);

  std::string unit_windows, prefix = "unit-";
  CLI::App* plan_command = app.add_subcommand("plan", "split a run into units: one line of norvane-cli's arguments each");
  // Options that plan does not know are the run's arguments: they are kept instead of refused and
  // reach plan through remaining(), where parse_options checks them.
  plan_command->allow_extras();
  plan_command->add_option("--unit-windows", unit_windows, "windows per unit")->type_name("N")->required();
  plan_command->add_option("--result-prefix", prefix, "unit results: PREFIX<first window>.json (unit-)")
      ->type_name("PREFIX");
  plan_command->footer("The run's arguments follow, as norvane-cli takes them (norvane-cli --help).");

  std::vector<std::string> unit_results;
  std::string merge_output;
  CLI::App* merge_command = app.add_subcommand("merge", "merge unit results into the output of their run");
  merge_command->add_option("RESULT", unit_results, "the units' results")->type_name("FILE")->required();
  merge_command->add_option("-o,--output", merge_output, "write the output to FILE, not standard output")
      ->type_name("FILE");

  std::string first, second;
  CLI::App* compare_command = app.add_subcommand("compare", "whether two results of one unit agree");
  compare_command->add_option("RESULT", first, "one unit result")->type_name("FILE")->required();
  compare_command->add_option("OTHER", second, "the other")->type_name("FILE")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help or --version
    // Every other parse error ends with EXIT_ERROR in place of the library's own exit codes, which
    // keeps to the statuses the footer promises.
    std::fprintf(stderr, "%s: %s\n%s\n", PROGRAM, e.what(), help_hint(PROGRAM).c_str());
    return EXIT_ERROR;
  }
  if (plan_command->parsed()) return plan(plan_command->remaining(), unit_windows, prefix);
  if (merge_command->parsed()) return merge(unit_results, merge_output);
  return compare(first, second);
}
