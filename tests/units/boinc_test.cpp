// The BOINC application in the library's standalone mode (no client, its files in
// the working directory, a checkpoint period of one second from init_data.xml):
// killed with kill -9 once it has written a checkpoint and started again, it goes
// on from the checkpoint, and its result agrees with that of an uninterrupted unit.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/units/units_support.h"

#ifndef NORVANE_BOINC_PATH
#define NORVANE_BOINC_PATH ""  // not built: the BOINC library was not found
#endif

namespace {

// The unit: 40 windows from a 500-digit start, a few seconds of work.
const std::vector<std::string> RUN = {"--start", std::string(499, '1') + "0", "--sieve-depth", "table"};

// A slot directory: the unit's line as its input file, a checkpoint period of 1 s.
void prepare_slot(const std::string& dir) {
  const Outcome plan = run_units(joined({"plan", "--unit-windows", "40", "--windows", "0:40"}, RUN));
  ASSERT_EQ(plan.status, 0) << plan.err;
  write_file(dir + "/unit", plan.out);
  write_file(dir + "/init_data.xml", "<app_init_data>\n<checkpoint_period>1</checkpoint_period>\n</app_init_data>\n");
}

// norvane-boinc in `dir`, with `during` run while it runs.
Outcome run_boinc(const std::string& dir, const std::function<void(pid_t)>& during = {}) {
  return run_program("/bin/sh", {"-c", "cd \"$0\" && exec \"$1\"", dir, NORVANE_BOINC_PATH}, during);
}

// The first window not finished in order that the checkpoint in `dir` records, -1
// while there is none.
int64_t checkpointed_window(const std::string& dir) {
  const nlohmann::json document = nlohmann::json::parse(read_file(dir + "/norvane.checkpoint"), nullptr, false);
  if (!document.is_object() || !document.contains("payload")) return -1;
  return document["payload"]["next_window"].get<int64_t>();
}

}  // namespace

TEST(BoincUnit, KilledAndStartedAgainItsResultAgreesWithAnUninterruptedOne) {
  if (std::string(NORVANE_BOINC_PATH).empty()) GTEST_SKIP() << "norvane-boinc is not built (no BOINC library)";
  ScratchDirectory whole, killed;
  prepare_slot(whole.dir());
  prepare_slot(killed.dir());

  const Outcome uninterrupted = run_boinc(whole.dir());
  ASSERT_EQ(uninterrupted.status, 0) << read_file(whole.path("stderr.txt"));
  EXPECT_TRUE(std::filesystem::exists(whole.path("boinc_finish_called")));

  int64_t killed_at = -1;
  const Outcome first = run_boinc(killed.dir(), [&](pid_t pid) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (killed_at < 1 && std::chrono::steady_clock::now() < give_up && kill(pid, 0) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      killed_at = checkpointed_window(killed.dir());
    }
    kill_process_tree(pid);
  });
  ASSERT_EQ(first.signal, SIGKILL) << "ended before its first checkpoint: " << read_file(killed.path("stderr.txt"));
  ASSERT_GE(killed_at, 1);
  ASSERT_LT(killed_at, 40);
  EXPECT_FALSE(std::filesystem::exists(killed.path("result")));

  const Outcome second = run_boinc(killed.dir());
  ASSERT_EQ(second.status, 0) << read_file(killed.path("stderr.txt"));
  EXPECT_NE(read_file(killed.path("stderr.txt")).find("norvane-boinc: unit searched: 40 windows"), std::string::npos);
  const Outcome agree = run_units({"compare", whole.path("result"), killed.path("result")});
  EXPECT_EQ(agree.status, 0) << agree.out << agree.err;
}
