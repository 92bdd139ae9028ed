// Running the console programs as child processes and reading back what they wrote.
#include "tests/cli/cli_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

// Runs a program by fork and execv with its standard streams bound to temporary files, then
// returns its exit status or signal and the text it wrote. run_cli picks one of two builds by the
// environment settings and goes through run_program. Other helpers walk /proc to find or kill a
// process tree, and the rest take the captured text apart into closing line, finds and totals,
// dropping timings where runs are to be compared.
std::string slurp_and_remove(const std::string& path) {
  std::string text = read_file(path);
  unlink(path.c_str());
  return text;
}

// Parent and state of a process from /proc; false when it is gone.
bool process_status(pid_t pid, pid_t& parent, char& state) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  // The process name stands in parentheses and may itself hold spaces or ')', so the fields are
  // counted from the last one: "12 (a) b) S 7" gives state S and parent 7.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(text.substr(close + 2));
  rest >> state >> parent;
  return true;
}

// A note may contain " windows, " as well, so its prefix rules it out.
bool is_closing_line(const std::string& line) {
  for (const std::string program : {"norvane-cli: ", "norvane-mpi: "})
    if (line.starts_with(program)) return line.find(" windows, ") != std::string::npos && !line.starts_with(program + "note: ");
  return false;
}

}  // namespace

// Searches breadth first: the list grows while it is walked, so children of children are found
// too. The root comes first, and a process whose parent has already exited is missed, as it then
// has another parent.
std::vector<pid_t> descendants(pid_t root) {
  std::vector<pid_t> found = {root};
  for (size_t i = 0; i < found.size(); ++i) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      pid_t parent = 0;
      char state = 0;
      const pid_t pid = static_cast<pid_t>(std::stol(name));
      // A process can end between the listing and this read; it is then passed over.
      if (process_status(pid, parent, state) && parent == found[i]) found.push_back(pid);
    }
  }
  return found;
}

// A zombie keeps its /proc entry until its parent waits for it, but counts as ended here.
bool process_runs(pid_t pid) {
  pid_t parent = 0;
  char state = 0;
  return process_status(pid, parent, state) && state != 'Z';
}

bool sets_seams(const std::vector<std::string>& environment) {
  for (const std::string& setting : environment)
    if (setting.starts_with("NORVANE_TEST_")) return true;
  return false;
}

Outcome run_cli(const std::vector<std::string>& args, const std::function<void(pid_t)>& during, int terminal,
                const std::vector<std::string>& environment, const std::string& input) {
  return run_program(sets_seams(environment) ? NORVANE_CLI_SEAMED_PATH : NORVANE_CLI_PATH, args, during, terminal,
                     environment, false, input);
}

Outcome run_program(const std::string& program_path, const std::vector<std::string>& args,
                    const std::function<void(pid_t)>& during, int terminal,
                    const std::vector<std::string>& environment, bool own_group, const std::string& input) {
  char out_path[] = "/tmp/norvane-cli-out-XXXXXX";
  char err_path[] = "/tmp/norvane-cli-err-XXXXXX";
  char in_path[] = "/tmp/norvane-cli-in-XXXXXX";
  const int out_fd = mkstemp(out_path);
  const int err_fd = mkstemp(err_path);
  const int in_fd = mkstemp(in_path);
  // Written through a separate stream, so the offset of in_fd stays at 0 and the child reads the
  // input from its start.
  write_file(in_path, input);
  unlink(in_path);  // open on in_fd until the child has it
  std::vector<char*> argv;
  std::string program = program_path;
  argv.push_back(program.data());
  // execv wants writable strings; these copies are complete before pointers into them are taken,
  // and live until the call.
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (own_group) setpgid(0, 0);
    dup2(out_fd, STDOUT_FILENO);
    // With a terminal given, the error file stays empty and so does the outcome's err.
    dup2(terminal >= 0 ? terminal : err_fd, STDERR_FILENO);
    dup2(in_fd, STDIN_FILENO);
    for (const std::string& setting : environment) {
      // Split at the first '=', so a value may contain more of them. The child keeps the inherited
      // environment, with these settings replacing equal names.
      const size_t eq = setting.find('=');
      setenv(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str(), 1);
    }
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit leaves the stream buffers and exit handlers copied from
    // the parent alone.
    _exit(127);
  }
  close(out_fd);
  close(err_fd);
  close(in_fd);
  // Runs before the wait, so the pid stays valid even if the child has already ended; the callback
  // must not reap it.
  if (during) during(pid);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Outcome o;
  // An exit with 2 gives status 2 and signal 0; a death by SIGKILL gives status -1 and signal 9.
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  o.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  o.out = slurp_and_remove(out_path);
  o.err = slurp_and_remove(err_path);
  return o;
}

void kill_process_tree(pid_t pid) {
  // Collected before the first kill, because orphans get a new parent and could no longer be
  // reached from pid.
  const std::vector<pid_t> tree = descendants(pid);
  for (pid_t p : tree) kill(p, SIGKILL);
  for (pid_t p : tree)
    while (process_runs(p)) usleep(1000);
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Each kept line is ended with a newline, even if the last one had none.
std::string without_time_line(const std::string& out) {
  std::string kept;
  for (const std::string& line : split_lines(out))
    if (!line.starts_with("Zeit: ")) kept += line + "\n";
  return kept;
}

std::string without_closing_line(const std::string& err) {
  std::string kept;
  for (const std::string& line : split_lines(err))
    if (!is_closing_line(line)) kept += line + "\n";
  return kept;
}

std::string closing_line(const std::string& err) {
  for (const std::string& line : split_lines(err))
    if (is_closing_line(line)) return line;
  return "";
}

std::vector<std::string> finds_of(const std::string& out) {
  std::vector<std::string> finds;
  for (const std::string& line : split_lines(out)) {
    // With exceptions off, a line that is not JSON parses to a discarded value, which is no object
    // and is skipped.
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    if (object.is_object() && object.contains("n")) finds.push_back(object["n"].get<std::string>());
  }
  return finds;
}

std::string continuation(const std::string& err) {
  const std::string line = closing_line(err);
  const std::string marker = "; continue with --start ";
  const size_t at = line.find(marker);
  return at == std::string::npos ? "" : line.substr(at + marker.size());
}

// Leaves out the times, which differ from run to run: "3 found, 1.2 s; searched up to" becomes "3
// found; searched up to".
std::string closing_totals(const Outcome& o) {
  const std::vector<std::string> lines = split_lines(o.out);
  nlohmann::json closing = lines.empty() ? nlohmann::json() : nlohmann::json::parse(lines.back(), nullptr, false);
  if (closing.is_object()) closing.erase("seconds");
  std::string line = closing_line(o.err);  // "..., 3 found, 1.2 s; searched up to ..."
  const size_t searched = line.find("; searched up to ");
  // Searches backwards from the marker, so it meets the comma right before the time.
  const size_t time = line.rfind(", ", searched);
  if (searched != std::string::npos && time != std::string::npos) line.erase(time, searched - time);
  return closing.dump() + "\n" + line;
}

ScratchDirectory::ScratchDirectory() {
  char pattern[] = "/tmp/norvane-test-XXXXXX";
  dir_ = mkdtemp(pattern);
}

ScratchDirectory::~ScratchDirectory() {
  // With an error code remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}
