// norvane-cli: the quadruplet search on the console. Standard output receives the
// lines the window's output memo would receive (or JSON lines); progress, notes and
// errors go to standard error.
#include <clocale>
#include <cstdio>

#include "cli/console_run.h"
#include "cli/options.h"
#include "cli/stop_signals.h"
#include "cli/test_hooks.h"

namespace {

const char* const PROGRAM = "norvane-cli";

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "");  // the user's decimal separator for the time text
  install_stop_signals();
  std::optional<Options> options;
  try {
    options = parse_options(PROGRAM, argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "%s: %s\n%s\n", PROGRAM, e.what(), help_hint(PROGRAM).c_str());
    return EXIT_ERROR;
  }
  if (!options) return EXIT_FOUND;
  install_test_hooks();
  return run_console_search(PROGRAM, *options);
}
