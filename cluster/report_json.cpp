// The JSON of a worker's report, finds and counters: written compactly, read back
// with every check, the members' arithmetic by the library.
#include "cluster/report_json.h"

#include <algorithm>
#include <cmath>

#include "mp/mp_number.h"
#include "numth/mp_numth.h"
#include "search/search_limits.h"

namespace {

using nlohmann::json;

// A positive decimal number as the library writes it: digits, no leading zero.
bool is_decimal(const std::string& text) {
  return !text.empty() && text[0] != '0' &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether decimal a (as is_decimal) is below decimal b.
bool decimal_below(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Whether f is a prime the small-factor search can give: from 3 to 32767.
bool is_small_divisor(int64_t f) {
  if (f < 3 || f > LARGEST_SMALL_DIVISOR) return false;
  const mp_number number(static_cast<int32_t>(f));
  uint32_t least = 0;
  mp_small_factor(number, 2, static_cast<uint32_t>(f), least);
  return least == f;
}

[[noreturn]] void damaged_find(const std::string& why) {
  throw MessageError("a find is damaged (" + why + ")");
}

[[noreturn]] void damaged_report(const std::string& why) {
  throw MessageError("a report is damaged (" + why + ")");
}

}  // namespace

json to_json(const FoundQuadruplet& quadruplet) {
  json members = json::array();
  for (const FoundMember& m : quadruplet.members) members.push_back({m.member, m.f, m.cofactor});
  return {{"window", quadruplet.window}, {"members", members}, {"work", to_json(quadruplet.work_in_window)}};
}

FoundQuadruplet quadruplet_from_json(const json& find) {
  FoundQuadruplet quadruplet;
  const bool shaped = find.is_object() && read_count(find, "window", quadruplet.window) &&
                      quadruplet.window < WINDOW_LIMIT && find.contains("members") && find["members"].is_array() &&
                      find["members"].size() == 4;
  if (!shaped) damaged_find("missing or invalid values");
  mp_number n, member, product;
  for (size_t i = 0; i < 4; ++i) {
    const json& m = find["members"][i];
    int64_t f = 0;
    if (!m.is_array() || m.size() != 3 || !m[0].is_string() || !read_count(m[1], f) || !m[2].is_string())
      damaged_find("missing or invalid values");
    const std::string name = "member " + std::to_string(i + 1);
    FoundMember& found = quadruplet.members[i];
    found.member = m[0].get<std::string>();
    found.cofactor = m[2].get<std::string>();
    if (!is_decimal(found.member) || !is_decimal(found.cofactor) || (i == 0 && found.member.back() != '1'))
      damaged_find(name + " is not a candidate in decimal");
    if (!is_small_divisor(f))
      damaged_find("f of " + name + " is not a prime from 3 to " + std::to_string(LARGEST_SMALL_DIVISOR));
    found.f = static_cast<uint32_t>(f);

    try {
      mp_read_decimal(member, found.member);
      if (i == 0) mp_copy(member, n);
      mp_add_d(n, static_cast<mp_digit>(MEMBER_STEPS[i]), product);
      if (mp_cmp(member, product) != 0) damaged_find(name + " is not n+" + std::to_string(MEMBER_STEPS[i]));
      mp_read_decimal(product, found.cofactor);
      mp_mul_d(product, found.f, product);
    } catch (const MPXMaxDigits&) {
      damaged_find(name + " is beyond the numbers of the library");
    }
    if (mp_cmp(member, product) != 0) damaged_find("q * f is not " + name);
  }
  if (!find.contains("work")) damaged_find("missing or invalid values");
  quadruplet.work_in_window = counts_from_json(find["work"]);
  const SearchCounts& work = quadruplet.work_in_window;
  if (work.tested < 1 || work.fermat_passes < 4) damaged_find("the work of its window does not hold it");
  return quadruplet;
}

json to_json(const SearchCounts& c) { return {c.hits, c.hits_left, c.tested, c.fermat_tests, c.fermat_passes}; }

bool counts_add_up(const SearchCounts& c) {
  const int64_t tests_by_four = c.fermat_tests / 4 + (c.fermat_tests % 4 != 0 ? 1 : 0);
  return c.hits_left <= c.hits && c.tested <= c.hits_left && c.tested <= c.fermat_tests && tests_by_four <= c.tested &&
         c.fermat_passes <= c.fermat_tests && c.fermat_tests - c.fermat_passes <= c.tested;
}

SearchCounts counts_from_json(const json& counts) {
  SearchCounts c;
  const bool valid = counts.is_array() && counts.size() == 5 && read_count(counts[0], c.hits) &&
                     read_count(counts[1], c.hits_left) && read_count(counts[2], c.tested) &&
                     read_count(counts[3], c.fermat_tests) && read_count(counts[4], c.fermat_passes);
  if (!valid) throw MessageError("the counters are damaged (missing or invalid values)");
  if (!counts_add_up(c)) throw MessageError("the counters are damaged (they do not add up)");
  return c;
}

std::string report_body(const WorkerReport& report) {
  json finds = json::array();
  for (const FoundQuadruplet& find : report.finds) finds.push_back(to_json(find));
  return json{{"from", report.from},
              {"to", report.to},
              {"finds", finds},
              {"finished", to_json(report.finished)},
              {"work", to_json(report.work)},
              {"seconds", report.seconds},
              {"depth", report.depth},
              {"done", report.done},
              {"wants", report.wants}}
      .dump();
}

WorkerReport read_report(const std::string& text) {
  const json body = parse_body(text, "a report");
  WorkerReport report;
  int64_t depth = 0;
  const bool shaped = body.is_object() && read_count(body, "from", report.from) && read_count(body, "to", report.to) &&
                      report.from <= report.to && report.to < WINDOW_LIMIT && body.contains("finds") &&
                      body["finds"].is_array() && body.contains("finished") && body.contains("work") &&
                      body.contains("seconds") && body["seconds"].is_number() && read_count(body, "depth", depth) &&
                      body.contains("done") && body["done"].is_boolean() && read_count(body, "wants", report.wants) &&
                      report.wants < WINDOW_LIMIT;
  if (!shaped) damaged_report("missing or invalid values");
  report.seconds = body["seconds"].get<double>();
  if (!std::isfinite(report.seconds) || report.seconds < 0) damaged_report("missing or invalid values");
  report.depth = static_cast<uint64_t>(depth);
  report.done = body["done"].get<bool>();
  report.finished = counts_from_json(body["finished"]);
  report.work = counts_from_json(body["work"]);
  if (report.finished.hits > (report.to - report.from) * SCAN_STEPS)
    damaged_report("more hits than its windows hold");
  for (const json& find : body["finds"]) {
    FoundQuadruplet quadruplet = quadruplet_from_json(find);
    if (quadruplet.window < report.from || quadruplet.window > report.to)
      damaged_report("a find in window " + std::to_string(quadruplet.window) + ", outside windows " +
                     std::to_string(report.from) + " to " + std::to_string(report.to));
    if (!report.finds.empty() &&
        (quadruplet.window < report.finds.back().window ||
         !decimal_below(report.finds.back().members[0].member, quadruplet.members[0].member)))
      damaged_report("finds out of order");
    report.finds.push_back(std::move(quadruplet));
  }
  return report;
}
