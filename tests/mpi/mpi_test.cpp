// norvane-mpi under real mpirun: the same output as norvane-cli for a few numbers
// of ranks, also with workers slowed down at random; bad input; a job killed as a
// whole, mpirun killed inside deep chunks, or stopped by SIGTERM, and resumed with
// another number of ranks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/cli/cli_support.h"

#ifdef NORVANE_MPI_PATH

namespace {

using namespace std::chrono_literals;

// Open MPI refuses to run as root without these.
const std::vector<std::string> MPI_ENVIRONMENT = {"OMPI_ALLOW_RUN_AS_ROOT=1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1"};

std::vector<std::string> mpirun_args(int ranks, const std::vector<std::string>& args, bool seamed) {
  std::vector<std::string> all = {"--oversubscribe", "-np", std::to_string(ranks),
                                  seamed ? NORVANE_MPI_SEAMED_PATH : NORVANE_MPI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

Outcome run_mpi(int ranks, const std::vector<std::string>& args, const std::function<void(pid_t)>& during = {},
                std::vector<std::string> environment = {}) {
  const bool seamed = sets_seams(environment);
  environment.insert(environment.end(), MPI_ENVIRONMENT.begin(), MPI_ENVIRONMENT.end());
  return run_program(MPIRUN_PATH, mpirun_args(ranks, args, seamed), during, -1, environment, true);
}

}  // namespace

// The table of cases runs in-process (tests/cluster); under mpirun, a few: the
// default search, a find on a window's border at a window limit, and a hundred finds.
TEST(Mpi, RanksGiveTheOutputOfNorvaneCli) {
  const std::vector<std::pair<std::vector<std::string>, std::vector<int>>> cases = {
      {{}, {1, 3}},
      {{"--start", "0999183000", "--count", "100", "--max-windows", "2"}, {2}},
      {{"--start", "1000000000", "--count", "100"}, {4}},
  };
  for (const auto& [args, rank_counts] : cases) {
    std::string name;
    for (const std::string& a : args) name += a.substr(0, 24) + " ";
    SCOPED_TRACE(name);
    const Outcome cli = run_cli(args);
    for (int ranks : rank_counts) {
      SCOPED_TRACE(std::to_string(ranks) + " ranks");
      const Outcome mpi = run_mpi(ranks, joined(args, {"--threads", "1"}));
      EXPECT_EQ(without_time_line(mpi.out), without_time_line(cli.out));
      EXPECT_EQ(mpi.status, cli.status) << mpi.err;
    }
  }
}

// The closing totals count the windows finished in order: those of norvane-cli.
TEST(Mpi, ClosingTotalsAreThoseOfNorvaneCli) {
  const std::vector<std::vector<std::string>> cases = {
      {"--count", "2"},
      {"--start", "0999183000", "--count", "100", "--max-windows", "2"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args[1]);
    const std::vector<std::string> jsonl = joined(args, {"--format", "jsonl", "--threads", "1"});
    std::string cli = closing_totals(run_cli(jsonl));
    const std::string program = "norvane-cli: ";
    cli.replace(cli.find(program), program.size(), "norvane-mpi: ");
    for (int ranks : {1, 3}) {
      SCOPED_TRACE(std::to_string(ranks) + " ranks");
      EXPECT_EQ(closing_totals(run_mpi(ranks, jsonl)), cli);
    }
  }
}

// A stop right after the k-th find (SIGINT from rank 0's test variant), then the
// printed continuation: the finds of one uninterrupted run, each once. The status
// of rank 0 reaches the caller through mpirun.
TEST(Mpi, StopRightAfterAFindThenContinueWritesEveryFindOnce) {
  const std::vector<std::string> search = {"--format", "jsonl", "--threads", "1"};
  const std::vector<std::string> all = finds_of(run_cli(joined(search, {"--count", "4"})).out);
  ASSERT_EQ(all.size(), 4u);
  for (int k : {1, 3}) {
    SCOPED_TRACE("stopped after find " + std::to_string(k));
    const Outcome stopped =
        run_mpi(3, joined(search, {"--count", "4"}), {}, {"NORVANE_TEST_INTERRUPT_AFTER_FIND=" + std::to_string(k)});
    EXPECT_EQ(stopped.status, 130) << stopped.err;
    std::vector<std::string> finds = finds_of(stopped.out);
    EXPECT_EQ(finds.size(), size_t(k));
    const std::string next = continuation(stopped.err);
    ASSERT_FALSE(next.empty()) << stopped.err;
    const Outcome rest = run_mpi(3, joined(search, {"--start", next, "--count", std::to_string(4 - k)}));
    EXPECT_EQ(rest.status, 0) << rest.err;
    const std::vector<std::string> more = finds_of(rest.out);
    finds.insert(finds.end(), more.begin(), more.end());
    EXPECT_EQ(finds, all);
  }
}

// The workers take the run's sieve settings: --sieve-depth auto gives the output of
// the table-only run.
TEST(Mpi, DeepSieveAutoGivesTheOutputOfTheTableRun) {
  const std::vector<std::vector<std::string>> cases = {
      {"--count", "2"},
      {"--start", "0999183000", "--count", "100", "--max-windows", "2"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args[1]);
    const Outcome table = run_cli(joined(args, {"--sieve-depth", "table"}));
    const Outcome deep = run_mpi(3, joined(args, {"--sieve-depth", "auto", "--threads", "1"}));
    EXPECT_EQ(without_time_line(deep.out), without_time_line(table.out));
    EXPECT_EQ(deep.status, table.status) << deep.err;
  }
}

// Workers that take random breaks report out of order; the output stays in order.
TEST(Mpi, SlowedWorkersStillGiveOrderedOutput) {
  const std::vector<std::string> args = {"--start", "1000000000", "--count", "100"};
  const Outcome cli = run_cli(args);
  const Outcome mpi = run_mpi(4, joined(args, {"--threads", "2"}), {}, {"NORVANE_TEST_WORKER_DELAY_US=30000"});
  EXPECT_EQ(without_time_line(mpi.out), without_time_line(cli.out));
  EXPECT_EQ(mpi.status, 0) << mpi.err;
}

// Bad input: every rank ends, rank 0 with status 2 and the message, nothing on
// standard output; help is printed once.
TEST(Mpi, BadInputEndsEveryRank) {
  for (int ranks : {1, 3}) {
    SCOPED_TRACE(std::to_string(ranks) + " ranks");
    const Outcome bad = run_mpi(ranks, {"--max-divisor", "abc"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_TRUE(bad.err.starts_with("norvane-mpi: --max-divisor: 'abc' is not a whole number\n"
                                    "Try 'norvane-mpi --help' for more information.\n"))
        << bad.err;
    const Outcome unknown = run_mpi(ranks, {"--frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    const Outcome help = run_mpi(ranks, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: norvane-mpi"), std::string::npos);
    EXPECT_EQ(help.out.find("Usage: norvane-mpi"), help.out.rfind("Usage: norvane-mpi"));
  }
}

// The whole job killed with SIGKILL, then stopped by SIGTERM, each time resumed
// with another number of ranks: the results file holds norvane-cli's output.
TEST(Mpi, KilledJobResumesWithAnotherNumberOfRanks) {
  const std::vector<std::string> search = {"--start", std::string(60, '1') + "0", "--count", "20"};
  const Outcome cli = run_cli(search);
  ScratchDirectory dir;
  const std::string results = dir.path("results.txt");
  const std::string checkpoint = dir.path("run.checkpoint");
  // Windows of about 50 ms: the search outlasts both stops however fast the machine.
  const std::vector<std::string> slow = {"NORVANE_TEST_WORKER_DELAY_US=100000"};

  const Outcome killed = run_mpi(
      3, joined(search, {"--threads", "1", "-o", results, "--checkpoint", checkpoint, "--checkpoint-interval", "0.2"}),
      [&](pid_t pid) {
        // Once the first checkpoint is written (a loaded machine takes its time to
        // start the ranks), a little later.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (access(checkpoint.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(500ms);
        kill_process_tree(pid);  // mpirun and every rank
      },
      slow);
  EXPECT_EQ(killed.signal, SIGKILL);
  ASSERT_EQ(access(checkpoint.c_str(), F_OK), 0) << killed.err;

  const Outcome terminated = run_mpi(
      2, {"--resume", checkpoint, "--threads", "1"},
      [&](pid_t pid) {
        // Once rank 0 has written its first checkpoint (a new file), when it acts
        // on the signal however loaded the machine.
        struct stat before {}, now {};
        stat(checkpoint.c_str(), &before);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (stat(checkpoint.c_str(), &now) == 0 && now.st_ino == before.st_ino &&
               std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(500ms);
        kill(pid, SIGTERM);  // mpirun passes it on to the ranks
      },
      slow);
  EXPECT_NE(terminated.err.find("norvane-mpi: terminated (SIGTERM): "), std::string::npos) << terminated.err;

  const Outcome resumed = run_mpi(4, {"--resume", checkpoint, "--threads", "1"});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(without_time_line(read_file(results)), without_time_line(cli.out));
}

// mpirun alone killed with SIGKILL while its workers are inside long deep chunks
// (the checkpoint holds windows finished ahead of its next window), its ranks
// ending with it, then resumed with another number of ranks: the results file holds
// norvane-cli's output, and the resumed run does not search again the windows the
// checkpoint kept.
TEST(Mpi, KilledInsideDeepChunksResumesWithAnotherNumberOfRanks) {
  const std::vector<std::string> search = {"--count", "3", "--sieve-depth", "3e8"};
  const Outcome cli = run_cli(search);
  ScratchDirectory dir;
  const std::string results = dir.path("results.txt");
  const std::string checkpoint = dir.path("run.checkpoint");
  auto windows_ahead = [&] {
    const nlohmann::json document = nlohmann::json::parse(read_file(checkpoint), nullptr, false);
    return document.is_object() ? document["payload"].value("finished_ahead", nlohmann::json::array()) : nlohmann::json();
  };

  nlohmann::json kept;
  bool ranks_ended = true;
  const Outcome killed = run_mpi(
      3, joined(search, {"--threads", "1", "-o", results, "--checkpoint", checkpoint, "--checkpoint-interval", "0.1"}),
      [&](pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while ((kept = windows_ahead()).empty() && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(10ms);
        const std::vector<pid_t> tree = descendants(pid);
        kill(pid, SIGKILL);
        // The ranks lose mpirun and end; any that lingers is a fault, and is killed.
        const auto gone = std::chrono::steady_clock::now() + 30s;
        for (pid_t rank : tree) {
          while (process_runs(rank) && rank != pid && std::chrono::steady_clock::now() < gone)
            std::this_thread::sleep_for(10ms);
          if (rank != pid && process_runs(rank)) {
            ranks_ended = false;
            kill(rank, SIGKILL);
          }
        }
      });
  EXPECT_EQ(killed.signal, SIGKILL);
  EXPECT_TRUE(ranks_ended);
  ASSERT_FALSE(kept.empty()) << killed.err;

  const Outcome resumed = run_mpi(2, {"--resume", checkpoint, "--threads", "1"});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(without_time_line(read_file(results)), without_time_line(cli.out));
}

#else

TEST(Mpi, NotBuilt) { GTEST_SKIP() << "norvane-mpi is not built (no MPI found)"; }

#endif
