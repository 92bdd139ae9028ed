// A console program from its command line to its exit status.
#include "cli/console.h"

#include <clocale>
#include <cstdio>

#include "cli/console_run.h"
#include "cli/options.h"
#include "cli/stop_signals.h"

int run_console_program(const std::string& program, int argc, const char* const* argv,
                        const ExecutorFactory& executor, const ConsoleHost& host) {
  std::setlocale(LC_NUMERIC, "");  // the user's decimal separator for the time text
  install_stop_signals();
  std::optional<Options> options;
  try {
    options = parse_options(program, argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), e.what(), help_hint(program).c_str());
    return EXIT_ERROR;
  }
  if (!options) return EXIT_FOUND;
  return run_console_search(program, *options, executor, host);
}
