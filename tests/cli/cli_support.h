// Running norvane-cli as a user would: as a child process with its own standard
// output and error, environment and signals, and reading back what it wrote.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when ended by a signal
  int signal = 0;   // the signal that ended it
};

// Starts norvane-cli with stdout and stderr going to files and `input` on stdin;
// `during` runs while the program does (with its process id), then the program is
// waited for. With a terminal given, stderr goes there instead; `environment` holds
// NAME=VALUE settings for the program. Settings of the test seams (NORVANE_TEST_...,
// see tests/support/program_seams.cpp) run the program's test variant instead.
Outcome run_cli(const std::vector<std::string>& args, const std::function<void(pid_t)>& during = {},
                int terminal = -1, const std::vector<std::string>& environment = {}, const std::string& input = "");
// Whether an environment sets any of the test seams.
bool sets_seams(const std::vector<std::string>& environment);
// The same for any program; with own_group, the program leads a process group of
// its own (so that kill(-pid, ..) reaches everything it starts).
Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                    const std::function<void(pid_t)>& during = {}, int terminal = -1,
                    const std::vector<std::string>& environment = {}, bool own_group = false,
                    const std::string& input = "");

// pid and every process below it.
std::vector<pid_t> descendants(pid_t pid);
// Whether process pid exists and is no zombie.
bool process_runs(pid_t pid);

// Kills pid and every process below it with SIGKILL (MPI ranks lead process groups
// of their own, so a group kill misses them), then waits until none runs any more.
void kill_process_tree(pid_t pid);

// The arguments a followed by b.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b);
std::vector<std::string> split_lines(const std::string& text);
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);

// Output without its time line ("Zeit: ..."), which differs from run to run.
std::string without_time_line(const std::string& out);
// Standard error without the closing line ("norvane-cli: <how it ended>: ...", or
// norvane-mpi's),
// whose counts and times differ from run to run.
std::string without_closing_line(const std::string& err);
// The closing line of standard error, empty when there is none.
std::string closing_line(const std::string& err);
// The n of each find in the output of a run with --format jsonl.
std::vector<std::string> finds_of(const std::string& out);
// The start the closing line names to continue with, empty when there is none.
std::string continuation(const std::string& err);
// The totals of a run with --format jsonl, as they do not differ from run to run:
// its closing JSON object without the seconds, and its closing line without the time.
std::string closing_totals(const Outcome& o);

// A fresh directory for one test, removed with everything in it at the end.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};
