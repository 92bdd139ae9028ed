// Long runs that lose nothing, tested on the real program: kill -9 at many moments
// and resume until the run ends; damaged checkpoints; results files that cannot be
// written; stop signals; JSON lines against the text output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/cli/cli_support.h"

namespace {

using namespace std::chrono_literals;

// A search with its finds spread over some 120 windows.
const std::vector<std::string> SPREAD_SEARCH = {"--start", std::string(60, '1') + "0", "--count", "20"};
// Workers made to take about 10 ms a window more, so that the spread search takes
// a few seconds of windows and every planned kill lands in a run that goes on.
const std::string SLOW_WINDOWS = "NORVANE_TEST_WORKER_DELAY_US=20000";
// A search of many finds in few windows.
const std::vector<std::string> DENSE_SEARCH = {"--start", "1000000000", "--count", "100"};


bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Waits until `condition` holds or the program ends; then kills it with SIGKILL.
void kill_when(pid_t pid, const std::function<bool()>& condition) {
  for (int i = 0; i < 20000 && !condition(); ++i) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0) break;
    std::this_thread::sleep_for(1ms);
  }
  kill(pid, SIGKILL);
}

// A tmpfs of `size` bytes at `dir`, read-only when asked; unmounted at the end.
// Mounting needs root: `mounted()` tells whether it worked.
class SmallDisk {
 public:
  SmallDisk(const std::string& dir, const std::string& options) : dir_(dir) {
    mkdir(dir.c_str(), 0755);
    mounted_ = mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool remount(const std::string& options, unsigned long flags = 0) {
    return mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | flags, options.c_str()) == 0;
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

}  // namespace

// kill -9 a dozen times — before the first checkpoint, during the table build,
// mid-run, right after a find was written and before the next checkpoint, inside a
// checkpoint write — resuming each time: the results file ends up holding exactly
// the output of an uninterrupted run, for one thread and for two, and with a fixed
// deep-sieve depth, whose batches are sieved from the fifth window on, so that the
// kills land inside deep-sieved batches.
TEST(LongRun, KilledAndResumedRunsLoseAndRepeatNothing) {
  enum class Kill { after, after_a_find, inside_checkpoint_write };
  struct Step {
    Kill kind;
    std::chrono::milliseconds after;
  };
  const Step plan[] = {
      {Kill::after, 2ms},      {Kill::after, 150ms},    {Kill::after_a_find, 0ms}, {Kill::after, 450ms},
      {Kill::inside_checkpoint_write, 0ms}, {Kill::after, 380ms},  {Kill::after_a_find, 0ms}, {Kill::after, 520ms},
      {Kill::inside_checkpoint_write, 0ms}, {Kill::after, 420ms},  {Kill::after_a_find, 0ms}, {Kill::after, 480ms},
  };
  for (const auto& [threads, depth] : {std::pair{"1", "auto"}, {"2", "auto"}, {"2", "1000000000"}}) {
    SCOPED_TRACE(std::string(threads) + " threads, --sieve-depth " + depth);
    const Outcome uninterrupted = run_cli(joined(SPREAD_SEARCH, {"-t", threads, "--sieve-depth", depth}));
    ASSERT_EQ(uninterrupted.status, 0);

    ScratchDirectory dir;
    const std::string results = dir.path("results.txt");
    const std::string checkpoint = dir.path("run.checkpoint");
    const std::vector<std::string> fresh =
        joined(SPREAD_SEARCH, {"-t", threads, "--sieve-depth", depth, "-o", results, "--checkpoint", checkpoint,
                               "--checkpoint-interval", "0.1"});
    int cut_back = 0;  // resumes that found a find after the checkpoint in the results file
    size_t sessions = 0;
    for (;; ++sessions) {
      ASSERT_LT(sessions, 40u) << "the run never ended";
      const Step* step = sessions < std::size(plan) ? &plan[sessions] : nullptr;
      std::vector<std::string> args = exists(checkpoint) ? std::vector<std::string>{"--resume", checkpoint, "-t", threads}
                                                          : fresh;
      std::vector<std::string> environment = {SLOW_WINDOWS};
      const uintmax_t size_at_start = exists(results) ? std::filesystem::file_size(results) : 0;
      if (step && step->kind == Kill::after_a_find) {
        if (exists(checkpoint)) args.insert(args.end(), {"--checkpoint-interval", "3600"});
      }
      if (step && step->kind == Kill::inside_checkpoint_write) {
        environment.push_back("NORVANE_TEST_CHECKPOINT_PAUSE_MS=300");
        unlink((checkpoint + ".tmp").c_str());  // left by an earlier kill inside a write
      }
      const Outcome o = run_cli(
          args,
          [&](pid_t pid) {
            if (!step) return;
            switch (step->kind) {
              case Kill::after:
                std::this_thread::sleep_for(step->after);
                kill(pid, SIGKILL);
                break;
              case Kill::after_a_find:
                kill_when(pid, [&] {
                  // The resume cuts the file back first; a find then makes it grow.
                  return exists(results) && std::filesystem::file_size(results) > size_at_start;
                });
                break;
              case Kill::inside_checkpoint_write:
                kill_when(pid, [&] { return exists(checkpoint + ".tmp"); });
                break;
            }
          },
          -1, environment);
      if (o.status == 0) break;
      ASSERT_EQ(o.signal, SIGKILL) << o.err;
      if (step && step->kind == Kill::after_a_find && exists(results) &&
          std::filesystem::file_size(results) > size_at_start)
        ++cut_back;
    }
    EXPECT_GE(sessions, std::size(plan));
    EXPECT_GT(cut_back, 0);
    EXPECT_EQ(without_time_line(read_file(results)), without_time_line(uninterrupted.out));
    // The last checkpoint says the run is complete.
    const Outcome again = run_cli({"--resume", checkpoint});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "");
    EXPECT_NE(again.err.find("is complete: 20 found"), std::string::npos) << again.err;
  }
}

// A checkpoint that is truncated, corrupted, of another version, or resumed with
// another start: a clear error, status 2, and neither the checkpoint nor the
// results file touched.
TEST(LongRun, DamagedCheckpointsAreRefusedAndLeftAsTheyAre) {
  ScratchDirectory dir;
  const std::string results = dir.path("results.txt");
  const std::string good = dir.path("good.checkpoint");
  const Outcome first = run_cli(joined(DENSE_SEARCH, {"--max-windows", "2", "-o", results, "--checkpoint", good}));
  ASSERT_EQ(first.status, 1) << first.err;
  const std::string text = read_file(good);
  const std::string results_text = read_file(results);
  ASSERT_FALSE(results_text.empty());

  struct Case {
    const char* name;
    std::string checkpoint;            // the file's text; empty: the good one
    std::vector<std::string> more;     // further arguments
    std::string message;               // part of the first line on stderr
  };
  std::string corrupted = text;
  corrupted[corrupted.find("\"next_window\":") + 14] = '7';
  std::string other_version = text;
  other_version.replace(other_version.find("\"version\":1"), 11, "\"version\":2");
  const Case cases[] = {
      {"truncated", text.substr(0, text.size() / 2), {}, "is damaged (truncated or not a checkpoint)"},
      {"corrupted", corrupted, {}, "is damaged (checksum mismatch)"},
      {"other version", other_version, {}, "has format version 2; this program reads version 1"},
      {"not a checkpoint", "{\"hello\": 1}", {}, "is not a norvane checkpoint"},
      {"another start", "", {"--start", "2000000000"}, "--start '2000000000' conflicts with the checkpoint"},
      {"another count", "", {"--count", "3"}, "--count '3' conflicts with the checkpoint"},
      {"another results file", "", {"-o", dir.path("other.txt")}, "--output '"},
      {"a window limit below the windows searched", "", {"--max-windows", "1"},
       "--max-windows 1 lies below the 2 windows that the checkpoint '" + good + "' has searched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.checkpoint.empty() ? good : dir.path("case.checkpoint");
    if (!c.checkpoint.empty()) write_file(path, c.checkpoint);
    const std::string before = read_file(path);
    const Outcome o = run_cli(joined({"--resume", path}, c.more));
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(split_lines(o.err).at(0).find(c.message), std::string::npos) << o.err;
    EXPECT_TRUE(o.err.ends_with("Try 'norvane-cli --help' for more information.\n"));
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(read_file(results), results_text);
  }
  // Files that are no regular files: a device would be read forever, or replaced.
  for (const auto& [args, message] :
       {std::pair<std::vector<std::string>, std::string>{{"-o", "/dev/full"}, "the results file '/dev/full' is not a regular file"},
        {{"--checkpoint", "/dev/null"}, "the checkpoint '/dev/null' is not a regular file"},
        {{"--resume", "/dev/zero"}, "the checkpoint '/dev/zero' is not a regular file"}}) {
    const Outcome o = run_cli(args);
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(split_lines(o.err).at(0), "norvane-cli: " + message);
  }
  const Outcome missing = run_cli({"--resume", dir.path("missing.checkpoint")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot read the checkpoint"), std::string::npos) << missing.err;

  // A results file that is not the checkpoint's is refused the same way.
  write_file(results, "something else\n");
  const Outcome replaced = run_cli({"--resume", good});
  EXPECT_EQ(replaced.status, 2);
  EXPECT_NE(replaced.err.find("holds 15 bytes, fewer than"), std::string::npos) << replaced.err;
  EXPECT_EQ(read_file(results), "something else\n");
}

// A capped run goes on under a larger --max-windows, or without a limit under 0,
// saying so, and ends as the uncapped run would have.
TEST(LongRun, ResumedRunTakesANewWindowLimit) {
  const Outcome uninterrupted = run_cli(DENSE_SEARCH);
  ScratchDirectory dir;
  const std::string results = dir.path("results.txt");
  const std::string checkpoint = dir.path("run.checkpoint");
  const Outcome capped = run_cli(joined(DENSE_SEARCH, {"--max-windows", "1", "-o", results, "--checkpoint", checkpoint}));
  ASSERT_EQ(capped.status, 1) << capped.err;
  const Outcome extended = run_cli({"--resume", checkpoint, "--max-windows", "2"});
  EXPECT_EQ(extended.status, 1) << extended.err;
  EXPECT_EQ(split_lines(extended.err).at(0),
            "norvane-cli: note: --max-windows: the resumed run has a limit of 2 windows, the checkpoint's run had a "
            "limit of 1 window");
  const Outcome uncapped = run_cli({"--resume", checkpoint, "--max-windows", "0"});
  EXPECT_EQ(uncapped.status, 0) << uncapped.err;
  EXPECT_EQ(split_lines(uncapped.err).at(0),
            "norvane-cli: note: --max-windows: the resumed run has no limit, the checkpoint's run had a limit of 2 "
            "windows");
  EXPECT_EQ(without_time_line(read_file(results)), without_time_line(uninterrupted.out));
}

// A results file on a read-only disk is refused at the start; on a full disk the
// first write that fails ends the run with status 2, and once there is room the
// resumed run completes the file.
TEST(LongRun, ResultsFileThatCannotBeWrittenIsAnError) {
  ScratchDirectory dir;
  {
    SmallDisk read_only(dir.path("ro"), "size=64k");
    if (!read_only.mounted() || !read_only.remount("size=64k", MS_RDONLY)) GTEST_SKIP() << "mounting a tmpfs needs root";
    const Outcome o = run_cli(joined(DENSE_SEARCH, {"-o", dir.path("ro/results.txt")}));
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("cannot open the results file '" + dir.path("ro/results.txt") + "': Read-only file system"),
              std::string::npos)
        << o.err;
  }
  const Outcome uninterrupted = run_cli(DENSE_SEARCH);
  SmallDisk full(dir.path("full"), "size=4k");
  ASSERT_TRUE(full.mounted());
  const std::string results = dir.path("full/results.txt");
  const std::string checkpoint = dir.path("run.checkpoint");
  const Outcome o = run_cli(joined(DENSE_SEARCH, {"-o", results, "--checkpoint", checkpoint}));
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("cannot write the results file '" + results + "': No space left on device"), std::string::npos)
      << o.err;
  // Standard output has what was found up to the failure; nothing claims success.
  EXPECT_TRUE(without_time_line(uninterrupted.out).starts_with(o.out)) << o.out;
  ASSERT_TRUE(full.remount("size=1m"));
  const Outcome resumed = run_cli({"--resume", checkpoint});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(without_time_line(read_file(results)), without_time_line(uninterrupted.out));
}

// A results file that takes the finds but not the end lines: the run ends with
// the error's message and status 2, its closing line, and its last checkpoint, from
// which the run completes once there is room. Once with a file size limit (no root
// needed), once on a full disk.
TEST(LongRun, ResultsFileThatCannotTakeTheEndLinesIsAnError) {
  ScratchDirectory dir;
  const std::string limited = dir.path("limited.txt");
  // The limit holds for the program alone: its output reaches the test through a
  // pipe, which no file size limit concerns (standard error as standard output).
  const Outcome o = run_program(
      "/bin/bash", {"-c", "set -o pipefail; (trap '' XFSZ; ulimit -f 0; exec \"$0\" --max-windows 1 -o \"$1\") 2>&1 | cat",
                    NORVANE_CLI_PATH, limited});
  EXPECT_EQ(o.status, 2) << o.out;
  EXPECT_NE(o.out.find("cannot write the results file '" + limited + "'"), std::string::npos) << o.out;
  EXPECT_TRUE(closing_line(o.out).starts_with("norvane-cli: stopped by an error: 1 windows")) << o.out;

  const std::vector<std::string> one_window = {"--max-windows", "1"};
  const Outcome uninterrupted = run_cli(one_window);
  SmallDisk full(dir.path("full"), "size=4k");
  if (!full.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  write_file(dir.path("full/filler"), std::string(4096, 'x'));
  const std::string results = dir.path("full/results.txt");
  const std::string checkpoint = dir.path("run.checkpoint");
  const Outcome failed = run_cli(joined(one_window, {"-o", results, "--checkpoint", checkpoint}));
  EXPECT_EQ(failed.status, 2) << failed.err;
  EXPECT_NE(failed.err.find("No space left on device"), std::string::npos) << failed.err;
  EXPECT_NE(closing_line(failed.err).find("(or --resume " + checkpoint + ")"), std::string::npos) << failed.err;
  unlink(dir.path("full/filler").c_str());
  const Outcome resumed = run_cli({"--resume", checkpoint});
  EXPECT_EQ(resumed.status, 1) << resumed.err;
  EXPECT_EQ(without_time_line(read_file(results)), without_time_line(uninterrupted.out));
}

// SIGTERM and SIGHUP stop the run like Ctrl-C, with the checkpoint written and
// status 128 + the signal; the resumed run completes the results.
TEST(LongRun, StopSignalsWriteTheCheckpoint) {
  const Outcome uninterrupted = run_cli(SPREAD_SEARCH);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    ScratchDirectory dir;
    const std::string results = dir.path("results.txt");
    const std::string checkpoint = dir.path("run.checkpoint");
    const Outcome stopped =
        run_cli(joined(SPREAD_SEARCH, {"-o", results, "--checkpoint", checkpoint, "--checkpoint-interval", "3600"}),
                [signal](pid_t pid) {
                  std::this_thread::sleep_for(600ms);
                  kill(pid, signal);
                },
                -1, {SLOW_WINDOWS});
    EXPECT_EQ(stopped.status, 128 + signal) << stopped.err;
    EXPECT_NE(closing_line(stopped.err).find("(or --resume " + checkpoint + ")"), std::string::npos) << stopped.err;
    const Outcome resumed = run_cli({"--resume", checkpoint});
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(without_time_line(read_file(results)), without_time_line(uninterrupted.out));
  }
}

// A run whose start came from a file resumes from its checkpoint alone, or with the
// same file given again; another start is refused, shown shortened.
TEST(LongRun, RunWithAStartFileResumes) {
  ScratchDirectory dir;
  const std::string start_file = dir.path("start.txt");
  write_file(start_file, SPREAD_SEARCH[1] + "\n");
  const std::string other_file = dir.path("other.txt");
  write_file(other_file, std::string(59, '1') + "20\n");
  const std::string results = dir.path("results.txt");
  const std::string checkpoint = dir.path("run.checkpoint");
  const Outcome stopped = run_cli({"--start-file", start_file, "--count", "20", "-o", results, "--checkpoint", checkpoint},
                                  [](pid_t pid) {
                                    std::this_thread::sleep_for(600ms);
                                    kill(pid, SIGINT);
                                  },
                                  -1, {SLOW_WINDOWS});
  EXPECT_EQ(stopped.status, 130) << stopped.err;
  const Outcome other = run_cli({"--resume", checkpoint, "--start-file", other_file});
  EXPECT_EQ(other.status, 2);
  EXPECT_NE(other.err.find("--start '1111111111\u20261111111120 (61 characters)' conflicts with the checkpoint '" +
                           checkpoint + "', whose run has '1111111111\u20261111111110 (61 characters)'"),
            std::string::npos)
      << other.err;
  const Outcome resumed = run_cli({"--resume", checkpoint, "--start-file", start_file});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(without_time_line(read_file(results)), without_time_line(run_cli(SPREAD_SEARCH).out));
}

// One JSON object per quadruplet and one closing object; the finds are those of the
// text output, member for member.
TEST(LongRun, JsonLinesMatchTheTextOutput) {
  const Outcome text = run_cli({"--start", "1000000000", "--count", "5"});
  const Outcome jsonl = run_cli({"--start", "1000000000", "--count", "5", "--format", "jsonl"});
  ASSERT_EQ(jsonl.status, 0);
  const std::vector<std::string> text_lines = split_lines(text.out);
  const std::vector<std::string> lines = split_lines(jsonl.out);
  ASSERT_EQ(lines.size(), 6u) << jsonl.out;
  for (size_t i = 0; i < 5; ++i) {
    const nlohmann::json find = nlohmann::json::parse(lines[i]);
    const size_t at = 9 * i;  // eight lines and an empty one per quadruplet
    EXPECT_EQ(find.at("n").get<std::string>(), text_lines[at]);
    ASSERT_EQ(find.at("members").size(), 4u);
    for (size_t m = 0; m < 4; ++m) {
      const nlohmann::json& member = find["members"][m];
      EXPECT_EQ("  = " + std::to_string(member.at("f").get<uint32_t>()) + " \u00B7 " + member.at("q").get<std::string>(),
                text_lines[at + 2 * m + 1]);
    }
    EXPECT_GE(find.at("window").get<int64_t>(), 0);
    EXPECT_EQ(find.at("bpsw"), true);
    EXPECT_GE(find.at("seconds").get<double>(), 0);
  }
  const nlohmann::json closing = nlohmann::json::parse(lines[5]);
  EXPECT_EQ(closing.at("end"), "found");
  EXPECT_EQ(closing.at("found"), 5);
  EXPECT_GT(closing.at("hits").get<int64_t>(), 0);
  EXPECT_GT(closing.at("fermat_tests").get<int64_t>(), 0);
}

// --quiet leaves the finds alone on standard output and nothing on standard error;
// --progress writes progress lines to a standard error that is not a terminal.
TEST(LongRun, QuietAndProgress) {
  const Outcome quiet = run_cli({"--start", "1000000000", "--count", "3", "-q"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  const Outcome text = run_cli({"--start", "1000000000", "--count", "3"});
  std::vector<std::string> finds = split_lines(text.out);
  finds.resize(finds.size() - 2);  // the end lines
  EXPECT_EQ(split_lines(quiet.out), finds);

  const Outcome progress =
      run_cli({"--max-windows", "3", "--progress"}, {}, -1, {"NORVANE_TEST_WORKER_DELAY_US=200000"});
  EXPECT_EQ(progress.status, 1);
  const std::vector<std::string> lines = split_lines(progress.err);
  ASSERT_GE(lines.size(), 2u) << progress.err;
  EXPECT_NE(lines[0].find(" windows, "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" found, "), std::string::npos) << lines[0];
}

// After a window limit the closing line names the start that goes on without a gap:
// two runs of two windows find what one run of four finds.
TEST(LongRun, ClosingLineNamesTheStartThatContinues) {
  const Outcome four = run_cli(joined(DENSE_SEARCH, {"--max-windows", "4"}));
  const Outcome first = run_cli(joined(DENSE_SEARCH, {"--max-windows", "2"}));
  const std::string line = closing_line(first.err);
  const std::string marker = "continue with --start ";
  ASSERT_NE(line.find(marker), std::string::npos) << line;
  const std::string next_start = line.substr(line.find(marker) + marker.size());
  EXPECT_EQ(next_start, "1002000000");
  const Outcome second = run_cli({"--start", next_start, "--count", "100", "--max-windows", "2"});
  auto finds = [](const Outcome& o) {
    std::vector<std::string> lines = split_lines(o.out);
    lines.resize(lines.size() - 2);  // the end lines
    return lines;
  };
  std::vector<std::string> both = finds(first);
  const std::vector<std::string> rest = finds(second);
  both.insert(both.end(), rest.begin(), rest.end());
  EXPECT_EQ(both, finds(four));
  EXPECT_GT(finds(four).size(), 20u);
}

// A second run on the checkpoint or the results file of a run that is still going
// is refused: two runs writing one file would interleave their finds.
TEST(LongRun, SecondRunOnTheSameFilesIsRefused) {
  ScratchDirectory dir;
  const std::string results = dir.path("results.txt");
  const std::string checkpoint = dir.path("run.checkpoint");
  Outcome second_on_checkpoint;
  Outcome second_on_results;
  const Outcome first = run_cli(
      joined(SPREAD_SEARCH, {"-o", results, "--checkpoint", checkpoint}),
      [&](pid_t pid) {
        for (int i = 0; i < 5000 && access(checkpoint.c_str(), F_OK) != 0; ++i) std::this_thread::sleep_for(1ms);
        second_on_checkpoint = run_cli({"--resume", checkpoint});
        second_on_results = run_cli(joined(SPREAD_SEARCH, {"-o", results}));
        kill(pid, SIGINT);
      },
      -1, {SLOW_WINDOWS});
  EXPECT_EQ(second_on_checkpoint.status, 2);
  EXPECT_NE(second_on_checkpoint.err.find("the checkpoint '" + checkpoint + "' is in use by another run"),
            std::string::npos)
      << second_on_checkpoint.err;
  EXPECT_EQ(second_on_results.status, 2);
  EXPECT_NE(second_on_results.err.find("the results file '" + results + "' is in use by another run"),
            std::string::npos)
      << second_on_results.err;
  EXPECT_EQ(first.status, 130) << first.err;
  const Outcome resumed = run_cli({"--resume", checkpoint});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(without_time_line(read_file(results)), without_time_line(run_cli(SPREAD_SEARCH).out));
}
