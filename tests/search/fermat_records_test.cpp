// The Fermat tests a run hands on for a work unit's digest: each window's tests
// once, in ascending window order, just before its window finished; each one's
// residue that of GMP for its member and f; the same on the calling thread and on
// one or three worker threads, at table depth and at a fixed depth.
#include <gtest/gtest.h>

#include <map>

#include "search/run_origin.h"
#include "search/search_limits.h"
#include "tests/support/mp_gmp.h"
#include "tests/support/recorded_run.h"

namespace {

struct Recorded {
  std::vector<int64_t> windows;  // in the order they were handed on
  std::map<int64_t, FermatRecords> tests;
  std::vector<int64_t> finished;  // progress.windows at each window finished
  SearchCounts counts;            // of the windows finished
};

// A run of `windows` windows from `start`, its tests recorded.
Recorded recorded_run(const std::string& start, int64_t windows, int threads, SieveDepth depth) {
  Recorded out;
  RunRequest request;
  request.start = start;
  request.wanted = 100;
  request.end_window = windows;
  request.on_calling_thread = threads == 0;
  request.threads = std::max(threads, 1);
  request.sieve = depth;
  RecordedRun run;
  request.fermat_tests = [&](int64_t window, const FermatRecords& tests) {
    EXPECT_EQ(static_cast<int64_t>(run.windows_finished.size()), window) << "handed on before its window finished";
    out.windows.push_back(window);
    out.tests[window] = tests;
  };
  run.run(request);
  EXPECT_TRUE(run.errors.empty());
  out.finished = run.windows_finished;
  out.counts = run.last.finished;
  return out;
}

}  // namespace

TEST(FermatRecords, EachWindowsTestsOnceInOrderAsGmpComputesThem) {
  const std::string start = std::string(99, '1') + "0";
  constexpr int64_t WINDOWS = 6;
  const Recorded single = recorded_run(start, WINDOWS, 0, {});
  ASSERT_EQ(single.windows, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));

  // Every record against GMP: q = member / f exactly, and 2^(q-1) mod q.
  mp_number origin;
  read_run_origin(start, origin);
  Mpz gmp_origin, member, q;
  to_mpz(origin, gmp_origin);
  int64_t tests = 0;
  int64_t passes = 0;
  for (const auto& [window, records] : single.tests) {
    int32_t last_offset = 0;
    for (const FermatRecord& r : records) {
      EXPECT_EQ(r.window, window);
      EXPECT_GE(r.offset, last_offset);
      last_offset = r.offset;
      ASSERT_TRUE(r.member >= 0 && r.member < 4);
      mpz_set_ui(member, static_cast<unsigned long>(window));
      mpz_mul_ui(member, member, SIEVE_WINDOW_SIZE);
      mpz_add(member, member, gmp_origin);
      mpz_add_ui(member, member, static_cast<unsigned long>(r.offset + MEMBER_STEPS[r.member]));
      ASSERT_TRUE(mpz_divisible_ui_p(member, r.f)) << window << " " << r.offset;
      mpz_divexact_ui(q, member, r.f);
      EXPECT_EQ(r.residue, gmp_fermat_residue(q)) << window << " " << r.offset << " " << r.member;
      passes += r.residue == 1;
      ++tests;
    }
  }
  EXPECT_EQ(tests, single.counts.fermat_tests);
  EXPECT_EQ(passes, single.counts.fermat_passes);

  for (const SieveDepth depth : {SieveDepth{}, SieveDepth{SieveDepth::Mode::fixed, 100000000, uint64_t{1} << 28}}) {
    const Recorded one = recorded_run(start, WINDOWS, 1, depth);
    const Recorded three = recorded_run(start, WINDOWS, 3, depth);
    EXPECT_EQ(one.windows, single.windows);
    EXPECT_EQ(three.windows, single.windows);
    for (int64_t window = 0; window < WINDOWS; ++window) {
      const FermatRecords& a = one.tests.at(window);
      const FermatRecords& b = three.tests.at(window);
      ASSERT_EQ(a.size(), b.size()) << window;
      for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].offset, b[i].offset);
        EXPECT_EQ(a[i].member, b[i].member);
        EXPECT_EQ(a[i].f, b[i].f);
        EXPECT_EQ(a[i].residue, b[i].residue);
      }
      if (depth.mode == SieveDepth::Mode::table) {
        EXPECT_EQ(a.size(), single.tests.at(window).size()) << window;
      }
    }
  }
}
