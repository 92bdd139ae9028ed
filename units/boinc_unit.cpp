// norvane-boinc: the BOINC application of a work unit's search. The workunit's one
// input file ("unit") holds a line of `norvane-units plan`; the unit is searched as
// norvane-cli searches it, its result written to the output file ("result"). The
// checkpoint is written when the BOINC client says it is time, the fraction done is
// reported at each window, and a restarted application goes on from its checkpoint.
// Without a client (the library's standalone mode) the files are those names in the
// working directory.
#include <boinc/app_ipc.h>
#include <boinc/boinc_api.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "cli/console.h"
#include "units/shell_words.h"

namespace {

const char* const PROGRAM = "norvane-boinc";
const char* const UNIT_FILE = "unit";      // logical names of the workunit's files
const char* const RESULT_FILE = "result";
const char* const CHECKPOINT_FILE = "norvane.checkpoint";  // in the slot directory

const char* const HELP =
    "Usage: norvane-boinc\n"
    "The BOINC application of a Norvane work unit: started by a BOINC client, or\n"
    "standalone in a directory. It reads the unit from the input file \"unit\" (one\n"
    "line of norvane-units plan), searches it as norvane-cli does, on the CPUs the\n"
    "client gives it (one standalone), and writes the unit's result to the output\n"
    "file \"result\" (norvane-units compare validates two of them, norvane-units merge\n"
    "joins them). It writes its checkpoint, norvane.checkpoint, when the client says\n"
    "it is time, and goes on from it when started again. It ends through\n"
    "boinc_finish with norvane-cli's exit status: 0 once the unit is searched.\n";

bool exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

// The arguments of the unit: its line's words, or a checkpoint to go on from.
std::vector<std::string> unit_arguments(const std::string& unit_path, const std::string& result_path, int threads) {
  std::vector<std::string> args = {PROGRAM};
  if (exists(CHECKPOINT_FILE)) {
    args.insert(args.end(), {"--resume", CHECKPOINT_FILE});
  } else {
    std::ifstream in(unit_path);
    std::string line;
    if (!in || !std::getline(in, line))
      throw std::runtime_error("cannot read the unit from '" + unit_path + "': " + std::strerror(errno));
    for (std::string& word : shell_words(line)) args.push_back(std::move(word));
    args.insert(args.end(), {"--checkpoint", CHECKPOINT_FILE});
  }
  // The result goes where the client fetches it, whatever the line named.
  args.insert(args.end(), {"--unit-result", result_path, "--threads", std::to_string(threads)});
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(HELP, stdout);
      return EXIT_FOUND;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", PROGRAM, NORVANE_VERSION);
      return EXIT_FOUND;
    }
  }
  if (const int status = boinc_init(); status != 0) {
    std::fprintf(stderr, "%s: the BOINC library did not start (boinc_init: %d)\n", PROGRAM, status);
    return EXIT_ERROR;
  }
  std::string unit_path, result_path;
  boinc_resolve_filename_s(UNIT_FILE, unit_path);
  boinc_resolve_filename_s(RESULT_FILE, result_path);
  APP_INIT_DATA init;
  boinc_get_init_data(init);
  const int threads = init.ncpus >= 1 ? static_cast<int>(init.ncpus) : 1;

  int status = EXIT_ERROR;
  try {
    const std::vector<std::string> args = unit_arguments(unit_path, result_path, threads);
    std::vector<const char*> pointers;
    for (const std::string& arg : args) pointers.push_back(arg.c_str());
    ConsoleHost host;
    host.checkpoint_due = [] { return boinc_time_to_checkpoint() != 0; };
    host.checkpoint_written = [] { boinc_checkpoint_completed(); };
    host.fraction_done = [](double fraction) { boinc_fraction_done(fraction); };
    status = run_console_program(PROGRAM, static_cast<int>(pointers.size()), pointers.data(), {}, host);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, e.what());
  }
  boinc_finish(status);  // does not return
}
