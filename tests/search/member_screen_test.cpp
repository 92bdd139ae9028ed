// The member test's three orders give the same outcome for every hit: the exact
// counts' screen, the small-factor search member by member between the Fermat tests,
// and the deep-sieving run's screen of all four members first, which takes no more
// Fermat tests than the member-by-member order.
#include <gtest/gtest.h>

#include "mp/mp_number.h"
#include "search/prime_table.h"
#include "search/run_origin.h"
#include "search/member_check.h"
#include "search/window_worker.h"

namespace {

TEST(MemberScreen, EveryOrderGivesTheSameOutcomes) {
  mp_number origin;
  read_run_origin("1000000000", origin);
  PrimeTable table;
  ASSERT_TRUE(table.build_prime_table(origin));
  WindowWorker worker(table, origin, DivisorRange{3, 10000}, WindowSieveKind::class_sieve);
  MemberCheck check(DivisorRange{3, 10000});

  SearchCounts by_member, screened;
  int passed = 0;
  for (int64_t w = 0; w < 3; ++w) {
    WindowHits counted;
    worker.count_window(w, counted);
    ASSERT_TRUE(counted.counts_exact);
    ASSERT_FALSE(counted.hits.empty());
    for (const Hit& hit : counted.hits) {
      MemberCheck::Outcome outcomes[3];
      FoundQuadruplet found[3];
      SearchCounts counts[3];
      for (int order = 0; order < 3; ++order) {
        WindowHits window = counted;
        window.counts_exact = order == 0;
        window.screen_first = order == 2;
        check.set_window(origin, window);
        outcomes[order] = check.check(hit, [] { return true; }, found[order], counts[order]);
      }
      SCOPED_TRACE("window " + std::to_string(w) + ", position " + std::to_string(hit.position));
      EXPECT_EQ(outcomes[1], outcomes[0]);
      EXPECT_EQ(outcomes[2], outcomes[0]);
      if (outcomes[0] == MemberCheck::Outcome::passed) {
        ++passed;
        for (int order = 1; order < 3; ++order) {
          for (size_t m = 0; m < 4; ++m) {
            EXPECT_EQ(found[order].members[m].member, found[0].members[m].member);
            EXPECT_EQ(found[order].members[m].f, found[0].members[m].f);
            EXPECT_EQ(found[order].members[m].cofactor, found[0].members[m].cofactor);
          }
        }
      }
      EXPECT_LE(counts[2].fermat_tests, counts[1].fermat_tests);
      EXPECT_EQ(counts[2].fermat_tests, counts[0].fermat_tests);  // both screen first
      by_member += counts[1];
      screened += counts[2];
    }
  }
  EXPECT_GT(passed, 10);  // quadruplets are frequent at 10^9
  EXPECT_LT(screened.fermat_tests, by_member.fermat_tests);
  EXPECT_EQ(screened.hits, by_member.hits);
}

}  // namespace
