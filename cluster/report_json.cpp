// The JSON of a worker's report: written compactly, read back with every check.
#include "cluster/report_json.h"

#include <cmath>

#include "search/search_limits.h"

namespace {

using nlohmann::json;

// Writes a worker's report as one JSON object and reads it back, refusing values that contradict
// each other. Reading goes from read_report into read_report_fields, which checks the shape first,
// then the hits against the window range, then each find against that range and the find before
// it.
[[noreturn]] void damaged_report(const std::string& why) {
  throw MessageError("a report is damaged (" + why + ")");
}

}  // namespace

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

namespace {

WorkerReport read_report_fields(const std::string& text) {
  const json body = parse_body(text, "a report");
  WorkerReport report;
  int64_t depth = 0;
  // Each test guards those after it: a field is looked up with [] only once contains has found it,
  // as a const document must not be indexed by a missing key.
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
  // The range is half open: from 5 to 7 covers windows 5 and 6, so at most 2 * SCAN_STEPS hits
  // pass, and an empty range allows none.
  if (report.finished.hits > (report.to - report.from) * SCAN_STEPS)
    damaged_report("more hits than its windows hold");
  for (const json& find : body["finds"]) {
    FoundQuadruplet quadruplet = quadruplet_from_json(find);
    // Here the upper end is included, since a find is sent before its window is finished: with
    // from 5 and to 7, a find in window 7 passes and one in 8 does not.
    if (quadruplet.window < report.from || quadruplet.window > report.to)
      damaged_report("a find in window " + std::to_string(quadruplet.window) + ", outside windows " +
                     std::to_string(report.from) + " to " + std::to_string(report.to));
    // Windows may repeat but not go back, while first members must rise strictly, so a find listed
    // twice is refused. The check sees this report alone, not earlier ones.
    if (!report.finds.empty() &&
        (quadruplet.window < report.finds.back().window ||
         !decimal_below(report.finds.back().members[0].member, quadruplet.members[0].member)))
      damaged_report("finds out of order");
    report.finds.push_back(std::move(quadruplet));
  }
  return report;
}

}  // namespace

WorkerReport read_report(const std::string& text) {
  try {
    return read_report_fields(text);
  } catch (const FoundJsonError& e) {
    // The coordinator's take catches MessageError alone; another type would leave its run as an
    // exception instead of being kept as this worker's error.
    throw MessageError(e.what());
  }
}
