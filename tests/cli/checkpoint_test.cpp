// The checkpoint reader on its own: what the writer writes reads back equal, and a
// checkpoint it could not have written is refused with CheckpointError even when its
// checksum fits (a payload edited by hand or by a faulty program): values out of
// range are never rounded or wrapped, and state that contradicts itself or its
// arguments is never resumed.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/checkpoint.h"
#include "cli/results_file.h"
#include "tests/cli/cli_support.h"
#include "tests/support/known_quadruplets.h"

namespace {

using nlohmann::json;

// A checkpoint of a run with a results file, two of three finds made.
Checkpoint sample_checkpoint(const ScratchDirectory& dir) {
  Checkpoint c;
  c.arguments.start = "1000000000";
  c.arguments.count = 3;
  c.arguments.max_windows = 40;
  c.arguments.output = dir.path("results.txt");
  c.totals = {.windows = 12,
              .counts = {.hits = 3000, .hits_left = 2100, .tested = 900, .fermat_tests = 1300, .fermat_passes = 20},
              .found = 2,
              .seconds = 1.25};
  c.finds = {"1000000211", "1000034951"};
  c.results_size = 280;
  c.results_hash = 0x0123456789abcdefull;
  return c;
}

// Windows finished ahead of the sample's next window: two ranges, the second with
// a find (the first quadruplet above 10^9, placed in window 20 as the reader
// cannot tell) and the work of a window that holds it.
FinishedRanges sample_ranges() {
  const std::vector<std::string> lines = known_quadruplet("first-above-1e9");
  FoundQuadruplet find;
  find.window = 20;
  for (size_t i = 0; i < 4; ++i) {
    const std::string& line = lines[2 * i + 1];  // "  = f · q"
    const size_t dot = line.find(" \u00B7 ");
    find.members[i] = {lines[2 * i], static_cast<uint32_t>(std::stoul(line.substr(4, dot - 4))),
                       line.substr(dot + std::string(" \u00B7 ").size())};
  }
  find.work_in_window = {2, 2, 1, 4, 4};
  return {{13, 20, {700, 500, 200, 203, 3}, {}}, {20, 21, {90, 60, 30, 35, 6}, {find}}};
}

// The file the writer makes of `c`, which holds every value of it.
std::string written(const std::string& path, const Checkpoint& c) {
  write_checkpoint(path, c);
  return read_file(path);
}

// The written document of `c` with `edit` applied to it and its checksum made to fit.
std::string edited(const std::string& path, const Checkpoint& c, const std::function<void(json&)>& edit) {
  json document = json::parse(written(path, c));
  edit(document);
  if (document.contains("payload")) {
    const std::string payload = document["payload"].dump();
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(payload.data(), payload.size())));
    document["checksum"] = hash;
  }
  return document.dump();
}

// The message of the CheckpointError that reading `path` raises; "read" when it reads.
std::string refusal(const std::string& path) {
  try {
    read_checkpoint(path);
    return "read";
  } catch (const CheckpointError& e) {
    return e.what();
  }
}

struct Edit {
  const char* name;
  std::function<void(json&)> edit;
};

}  // namespace

// What the writer can write, the boundary cases among it too, reads back equal.
TEST(Checkpoint, ReadsBackWhatTheWriterWrote) {
  ScratchDirectory dir;
  const std::string path = dir.path("run.checkpoint");
  const Checkpoint sample = sample_checkpoint(dir);
  Checkpoint all_found = sample;  // stopped after the window of the last find, before the run's end
  all_found.finds.push_back("1000102341");
  all_found.totals.found = 3;
  Checkpoint complete = all_found;
  complete.complete = true;
  Checkpoint at_limit = sample;  // stopped by the window limit
  at_limit.totals.windows = at_limit.arguments.max_windows;
  Checkpoint no_results = sample;
  no_results.arguments.output.clear();
  no_results.arguments.start = "-5";  // replaced by the run, whatever it holds
  no_results.arguments.format = OutputFormat::jsonl;
  no_results.results_size = no_results.results_hash = 0;
  Checkpoint empty_results = sample;
  empty_results.finds.clear();
  empty_results.totals.found = 0;
  empty_results.results_size = 0;
  empty_results.results_hash = fnv1a(nullptr, 0);
  Checkpoint ahead = sample;  // windows finished ahead, the first range right at the next window
  ahead.finished_ahead = sample_ranges();
  ahead.finished_ahead[0].from = ahead.totals.windows;
  for (const Checkpoint* c : std::initializer_list<const Checkpoint*>{&sample, &all_found, &complete, &at_limit,
                                                                       &no_results, &empty_results, &ahead}) {
    const std::string text = written(path, *c);
    const Checkpoint read = read_checkpoint(path);
    EXPECT_EQ(read.totals.found, c->totals.found);
    EXPECT_EQ(read.finished_ahead.size(), c->finished_ahead.size());
    EXPECT_EQ(written(path, read), text);
  }
}

// Each of these read without an error before, most of them as another value.
TEST(Checkpoint, RefusesWhatTheWriterCouldNotHaveWritten) {
  ScratchDirectory dir;
  const std::string path = dir.path("run.checkpoint");
  const Checkpoint sample = sample_checkpoint(dir);
  auto set = [](const char* key, json value) { return [=](json& d) { d["payload"][key] = value; }; };
  auto set_argument = [](const char* key, json value) {
    return [=](json& d) { d["payload"]["arguments"][key] = value; };
  };
  const Edit edits[] = {
      {"count wrapping to 3", set_argument("count", 4294967299ull)},
      {"fractional count", set_argument("count", 2.5)},
      {"no limit as a fraction", set_argument("max_windows", 0.5)},
      {"relative results file", set_argument("output", "results.txt")},
      {"NUL in the results file", set_argument("output", std::string("/tmp/a\0b", 8))},
      {"unreadable start", set_argument("start", "12345678901x")},
      {"unreadable divisor", set_argument("max_divisor", "1e4x")},
      {"sieve memory below its range", set_argument("sieve_memory", 1024)},
      {"sieve depth not as written", set_argument("sieve_depth", "1e9")},
      {"count as text", set_argument("count", "3")},
      {"argument missing", [](json& d) { d["payload"]["arguments"].erase("format"); }},
      {"window past the limit", set("next_window", 41)},
      {"window out of any run", [](json& d) {
         d["payload"]["arguments"]["max_windows"] = 0;
         d["payload"]["next_window"] = int64_t{1} << 43;
       }},
      {"fractional window", set("next_window", 12.5)},
      {"negative counter", set("hits", -1)},
      {"counter wrapping negative", set("fermat_tests", 18446744073709551615ull)},
      {"negative seconds", set("seconds", -3.0)},
      {"results size wrapping", set("results_size", -1)},
      {"hash with a sign", set("results_hash", "-1")},
      {"hash with trailing text", set("results_hash", "0123456789abcdefzz")},
      {"short hash", set("results_hash", "12")},
      {"complete with a find missing", set("complete", true)},
      {"find not a number", set("finds", json::array({"1000000211", "x"}))},
      {"find with a leading zero", set("finds", json::array({"01000000211"}))},
      {"find not ending in 1", set("finds", json::array({"1000000213"}))},
      {"finds out of order", set("finds", json::array({"1000034951", "1000000211"}))},
      {"find twice", set("finds", json::array({"1000000211", "1000000211"}))},
      {"empty results file with another hash", set("results_size", 0)},
      {"results recorded without a results file", set_argument("output", "")},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    write_file(path, edited(path, sample, e.edit));
    EXPECT_EQ(refusal(path), "the checkpoint '" + path + "' is damaged (missing or invalid values)") << read_file(path);
  }

  // The windows finished ahead.
  Checkpoint ahead = sample;
  ahead.finished_ahead = sample_ranges();
  auto set_range = [](size_t range, const char* key, json value) {
    return [=](json& d) { d["payload"]["finished_ahead"][range][key] = value; };
  };
  auto set_find = [](const char* key, json value) {
    return [=](json& d) { d["payload"]["finished_ahead"][1]["finds"][0][key] = value; };
  };
  const Edit range_edits[] = {
      {"not a list", set("finished_ahead", json::object())},
      {"below the next window", set_range(0, "from", 11)},
      {"empty range", set_range(0, "to", 13)},
      {"ranges overlapping", set_range(1, "from", 19)},
      {"ranges out of order", [](json& d) {
         json& ranges = d["payload"]["finished_ahead"];
         std::swap(ranges[0], ranges[1]);
       }},
      {"past the window limit", set_range(1, "to", 41)},
      {"fractional window", set_range(0, "to", 19.5)},
      {"work missing", [](json& d) { d["payload"]["finished_ahead"][0].erase("work"); }},
      {"work that does not add up", set_range(0, "work", json::array({500, 700, 200, 203, 3}))},
      {"a find outside its range", set_find("window", 19)},
      {"a damaged find", set_find("members", json::array())},
      {"a find twice", [](json& d) {
         json& finds = d["payload"]["finished_ahead"][1]["finds"];
         finds.push_back(finds[0]);
       }},
      {"a find without the work of its range", set_range(1, "work", json::array({90, 60, 30, 32, 3}))},
  };
  for (const Edit& e : range_edits) {
    SCOPED_TRACE(e.name);
    write_file(path, edited(path, ahead, e.edit));
    EXPECT_EQ(refusal(path), "the checkpoint '" + path + "' is damaged (missing or invalid values)") << read_file(path);
  }
}

// The envelope: a format name of another type and a version that only wraps to the
// one this program reads are refused with their own messages, not an exception of
// the JSON library.
TEST(Checkpoint, RefusesAnEnvelopeOfAnotherShape) {
  ScratchDirectory dir;
  const std::string path = dir.path("run.checkpoint");
  const Checkpoint sample = sample_checkpoint(dir);
  write_file(path, edited(path, sample, [](json& d) { d["format"] = 5; }));
  EXPECT_EQ(refusal(path), "'" + path + "' is not a norvane checkpoint");
  write_file(path, edited(path, sample, [](json& d) { d["version"] = 4294967297ull; }));
  EXPECT_EQ(refusal(path), "the checkpoint '" + path + "' has format version 4294967297; this program reads version 1");
}
