// The JSON of a worker's report, finds and counters: what a worker sends reads back equal,
// and what no worker could have sent is refused (a report with MessageError, a find
// or counters alone with FoundJsonError), never read as another value (rounded,
// wrapped or cut short) nor let through as an exception of the JSON library.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cluster/report_json.h"
#include "tests/support/known_quadruplets.h"

namespace {

using nlohmann::json;

// The first quadruplet above 1,000,000,000 (window 0 of that start), with the work
// of its window up to it.
FoundQuadruplet known_find() {
  const std::vector<std::string> lines = known_quadruplet("first-above-1e9");
  FoundQuadruplet q;
  q.window = 0;
  for (size_t i = 0; i < 4; ++i) {
    const std::string& line = lines[2 * i + 1];  // "  = f · q"
    const size_t dot = line.find(" \u00B7 ");
    q.members[i] = {lines[2 * i], static_cast<uint32_t>(std::stoul(line.substr(4, dot - 4))),
                    line.substr(dot + std::string(" \u00B7 ").size())};
  }
  q.work_in_window = {2, 2, 1, 4, 4};
  return q;
}

// The message of the MessageError or FoundJsonError that reading raises; "read"
// when it reads.
template <class Read>
std::string refusal(Read read) {
  try {
    read();
    return "read";
  } catch (const MessageError& e) {
    return e.what();
  } catch (const FoundJsonError& e) {
    return e.what();
  }
}

}  // namespace

TEST(ReportJson, ReadsBackWhatAWorkerSends) {
  const FoundQuadruplet sent = known_find();
  const FoundQuadruplet read = quadruplet_from_json(json::parse(to_json(sent).dump()));
  EXPECT_EQ(read.window, sent.window);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(read.members[i].member, sent.members[i].member);
    EXPECT_EQ(read.members[i].f, sent.members[i].f);
    EXPECT_EQ(read.members[i].cofactor, sent.members[i].cofactor);
  }
  EXPECT_EQ(read.work_in_window, sent.work_in_window);
  SearchCounts counts;
  counts.hits = int64_t{1} << 40;
  counts.hits_left = 12;
  counts.tested = 7;
  counts.fermat_tests = 9;
  counts.fermat_passes = 2;
  EXPECT_EQ(counts_from_json(json::parse(to_json(counts).dump())), counts);
}

TEST(ReportJson, RefusesAFindNoWorkerCouldHaveSent) {
  struct Case {
    const char* name;
    std::function<void(json&)> edit;
    std::string why;  // the message's reason
  };
  auto member = [](size_t i, size_t part, json value) {
    return [=](json& find) { find["members"][i][part] = value; };
  };
  const std::string not_small = " is not a prime from 3 to 32767";
  const Case cases[] = {
      {"not an object", [](json& find) { find = json::array({0}); }, "missing or invalid values"},
      {"negative window", [](json& find) { find["window"] = -1; }, "missing or invalid values"},
      {"no work", [](json& find) { find.erase("work"); }, "missing or invalid values"},
      {"fractional window", [](json& find) { find["window"] = 1.5; }, "missing or invalid values"},
      {"five members", [](json& find) { find["members"].push_back(find["members"][0]); }, "missing or invalid values"},
      {"member of four parts", [](json& find) { find["members"][2].push_back(1); }, "missing or invalid values"},
      {"f as a text", member(0, 1, "3"), "missing or invalid values"},
      {"negative f", member(0, 1, -3), "missing or invalid values"},
      {"f wrapping to 3", member(0, 1, 4294967299ull), "f of member 1" + not_small},
      {"f not a prime", member(1, 1, 9), "f of member 2" + not_small},
      {"f above the small divisors", member(3, 1, 32771), "f of member 4" + not_small},
      {"member with a sign", member(0, 0, "+1000005711"), "member 1 is not a candidate in decimal"},
      {"member with blanks", member(2, 0, " 1000005717"), "member 3 is not a candidate in decimal"},
      {"cofactor with a leading zero", member(1, 2, "0142857959"), "member 2 is not a candidate in decimal"},
      {"empty cofactor", member(1, 2, ""), "member 2 is not a candidate in decimal"},
      {"member not n+6", member(2, 0, "1000005721"), "member 3 is not n+6"},
      {"cofactor one off", member(3, 2, "32258248"), "q * f is not member 4"},
      // Every member f * q with f a small prime, but n does not end in 1.
      {"n ending in 5",
       [](json& find) {
         find["members"] = json::array({{"15", 3, "5"}, {"17", 17, "1"}, {"21", 3, "7"}, {"23", 23, "1"}});
       },
       "member 1 is not a candidate in decimal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json find = to_json(known_find());
    c.edit(find);
    EXPECT_EQ(refusal([&] { quadruplet_from_json(find); }), "a find is damaged (" + c.why + ")") << find;
  }
}

TEST(ReportJson, RefusesCountersNoWorkerCouldHaveSent) {
  const json invalid[] = {
      json::array({1, 2, 3, 4}),
      json::array({1, 2, 3, 4, 5, 6}),
      json::array({1, 1, -2, 3, 4}),
      json::array({1, 1, 2, 3.5, 4}),
      json::array({1, 1, 2, 3, 18446744073709551615ull}),
      json::array({1, 1, 2, 3, "4"}),
      json::object({{"hits", 1}}),
  };
  for (const json& counts : invalid) {
    EXPECT_EQ(refusal([&] { counts_from_json(counts); }), "the counters are damaged (missing or invalid values)")
        << counts;
  }
  // {hits, hits left, tested, Fermat tests, passes} that no member tests make.
  const json not_adding_up[] = {
      json::array({1, 2, 0, 0, 0}),  // more hits left than hits
      json::array({2, 1, 2, 2, 0}),  // more tested than left
      json::array({5, 5, 2, 1, 0}),  // a hit tested without a test
      json::array({5, 5, 2, 9, 8}),  // five tests of one hit
      json::array({5, 5, 2, 3, 4}),  // more passes than tests
      json::array({5, 5, 2, 4, 1}),  // three tests failed of two hits tested
      json::array({9223372036854775807ll, 9223372036854775807ll, 2305843009213693951ll, 9223372036854775807ll,
                   6917529027641081856ll}),  // a quarter of the tests just above the hits tested
  };
  for (const json& counts : not_adding_up) {
    EXPECT_EQ(refusal([&] { counts_from_json(counts); }), "the counters are damaged (they do not add up)") << counts;
  }
  EXPECT_EQ(refusal([&] { counts_from_json(json::array({5, 5, 2, 8, 7})); }), "read");
  const int64_t most = INT64_MAX, quarter = int64_t{1} << 62;  // four times the hits tested overflows
  EXPECT_EQ(refusal([&] { counts_from_json(json::array({most, most, quarter, quarter, quarter})); }), "read");
}

TEST(ReportJson, ReadsBackAWholeReportAndRefusesADamagedOne) {
  WorkerReport sent;
  sent.from = 0;
  sent.to = 7;
  sent.finds = {known_find()};
  sent.finished = {30, 30, 8, 12, 4};
  sent.work = {35, 35, 9, 14, 5};
  sent.seconds = 0.75;
  sent.depth = 1000000007;
  sent.done = true;
  const WorkerReport read = read_report(report_body(sent));
  EXPECT_EQ(read.from, sent.from);
  EXPECT_EQ(read.to, sent.to);
  ASSERT_EQ(read.finds.size(), 1u);
  EXPECT_EQ(read.finds[0].members[3].cofactor, sent.finds[0].members[3].cofactor);
  EXPECT_EQ(read.finished, sent.finished);
  EXPECT_EQ(read.work, sent.work);
  EXPECT_EQ(read.seconds, sent.seconds);
  EXPECT_EQ(read.depth, sent.depth);
  EXPECT_TRUE(read.done);

  struct Case {
    std::function<void(json&)> edit;
    std::string message;
  };
  const std::string invalid = "a report is damaged (missing or invalid values)";
  const Case cases[] = {
      {[](json& r) { r["from"] = 8; }, invalid},  // after `to`
      {[](json& r) { r["to"] = 6.5; }, invalid},
      {[](json& r) { r["to"] = int64_t{1} << 43; }, invalid},
      {[](json& r) { r["seconds"] = -1; }, invalid},
      {[](json& r) { r["seconds"] = "0.5"; }, invalid},
      {[](json& r) { r["done"] = 1; }, invalid},
      {[](json& r) { r["depth"] = -1; }, invalid},
      {[](json& r) { r.erase("work"); }, invalid},
      {[](json& r) { r["finds"] = json::object(); }, invalid},
      {[](json& r) { r["finds"][0]["window"] = -1; }, "a find is damaged (missing or invalid values)"},
      {[](json& r) { r["finished"] = {30, 31, 8, 12, 4}; }, "the counters are damaged (they do not add up)"},
      {[](json& r) { r["finished"] = {700001, 30, 8, 12, 4}; }, "a report is damaged (more hits than its windows hold)"},
      // A find outside the report's windows: the fault that lost every later find.
      {[](json& r) { r["from"] = 1; }, "a report is damaged (a find in window 0, outside windows 1 to 7)"},
      {[](json& r) { r["finds"][0]["window"] = 8; }, "a report is damaged (a find in window 8, outside windows 0 to 7)"},
      {[](json& r) { r["finds"].push_back(r["finds"][0]); }, "a report is damaged (finds out of order)"},
  };
  for (const Case& c : cases) {
    json report = json::parse(report_body(sent));
    c.edit(report);
    EXPECT_EQ(refusal([&] { read_report(report.dump()); }), c.message) << report;
  }
  const std::string body = report_body(sent);
  for (size_t cut : {size_t{0}, size_t{1}, body.size() / 2, body.size() - 1}) {
    EXPECT_EQ(refusal([&] { read_report(body.substr(0, cut)); }), "a report is damaged (cut short or not JSON)")
        << cut;
  }
}
