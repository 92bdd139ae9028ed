// The checkpoint of a console run: written atomically, read with every check.
#include "cli/checkpoint.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/console_seams.h"
#include "cli/results_file.h"
#include "cli/unit_digest.h"
#include "files/atomic_file.h"
#include "mp/mp_number.h"
#include "search/run_origin.h"
#include "search/search_limits.h"
#include "texts/found_json.h"
#include "texts/start_text.h"

namespace {

using nlohmann::json;

const char* const FORMAT_NAME = "norvane-checkpoint";

std::string hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

std::string checksum(const json& payload) {
  const std::string text = payload.dump();
  return hex(fnv1a(text.data(), text.size()));
}

json to_json(const FinishedRanges& ranges) {
  json all = json::array();
  for (const FinishedRange& range : ranges) {
    json finds = json::array();
    for (const FoundQuadruplet& find : range.finds) finds.push_back(to_json(find));
    all.push_back({{"from", range.from}, {"to", range.to}, {"work", to_json(range.work)}, {"finds", finds}});
  }
  return all;
}

json to_json(const Checkpoint& c) {
  const RunTotals& t = c.totals;
  json payload{
      {"arguments", arguments_to_json(c.arguments)},
      {"next_window", t.windows},
      {"finds", c.finds},
      {"seconds", t.seconds},
      {"hits", t.counts.hits},
      {"hits_left", t.counts.hits_left},
      {"tested", t.counts.tested},
      {"fermat_tests", t.counts.fermat_tests},
      {"fermat_passes", t.counts.fermat_passes},
      {"results_size", c.results_size},
      {"results_hash", hex(c.results_hash)},
      {"complete", c.complete},
  };
  if (c.arguments.is_unit())
    payload["unit"] = {{"finds", json(unit_finds_json(c.unit_finds))}, {"digest", c.unit_digest}, {"sieve_depth", c.unit_depth}};
  if (!c.finished_ahead.empty()) payload["finished_ahead"] = to_json(c.finished_ahead);
  return payload;
}


// A run's windows lie in window_origin's domain (search/run_origin.h), which keeps
// the numbers they hold below 2^63; no run makes more than four Fermat tests per
// candidate of each of them, which keeps every counter summed over sessions so too.
constexpr int64_t RUN_WINDOWS = int64_t{1} << 43;
constexpr int64_t COUNTER_LIMIT = 4 * int64_t{SCAN_STEPS} * RUN_WINDOWS;

// The integer at `key`, which must lie in lo..hi: a fraction or a value out of
// range is damage, never rounded or wrapped.
int64_t integer_at(const json& object, const char* key, int64_t lo, int64_t hi) {
  const json& v = object.at(key);
  if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(hi)))
    throw std::invalid_argument(key);
  const int64_t value = v.get<int64_t>();
  if (value < lo || value > hi) throw std::invalid_argument(key);
  return value;
}

// n of a find: decimal without sign or leading zero, ending in 1 (the origin is a
// multiple of 10 and candidates lie at positions 1, 11, ..).
bool is_find_text(const std::string& n) {
  return !n.empty() && n[0] != '0' && n.back() == '1' &&
         std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// a < b for two find texts.
bool find_below(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The hash as the writer writes it: 16 lowercase hexadecimal digits.
uint64_t hash_value(const std::string& text) {
  uint64_t value = 0;
  const bool lower_hex =
      std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  if (text.size() != 16 || !lower_hex) throw std::invalid_argument("results_hash");
  std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return value;
}

// The start as the run reads it: one it can read (a shorter one is replaced,
// whatever it holds).
void check_start(const RunArguments& a) {
  if (character_count(a.start) >= SHORTEST_START) {
    mp_number origin;
    read_run_origin(a.start, origin);
  }
}

// A unit's state: its finds those of the checkpoint, its digest one the writer
// writes, its depth one its arguments allow.
void read_unit_state(const json& unit, Checkpoint& c) {
  c.unit_finds = unit_finds_from_json(unit.at("finds"), c.arguments);
  if (c.unit_finds.size() != c.finds.size()) throw std::invalid_argument("unit finds");
  for (size_t i = 0; i < c.finds.size(); ++i)
    if (c.unit_finds[i].quadruplet.members[0].member != c.finds[i] ||
        c.unit_finds[i].quadruplet.window >= c.totals.windows)
      throw std::invalid_argument("unit finds");
  UnitDigest digest;
  if (!digest.read_hex(unit.at("digest").get<std::string>())) throw std::invalid_argument("unit digest");
  c.unit_digest = digest.hex_text();
  c.unit_depth = static_cast<uint64_t>(integer_at(unit, "sieve_depth", 0, INT64_MAX));
}

// The windows finished ahead of `next_window`, below `end_window`: ranges in
// ascending order and disjoint, each find in its range's windows and above the
// last, and each range's work holding its finds.
FinishedRanges finished_ranges_from_json(const json& ranges, int64_t next_window, int64_t end_window) {
  if (!ranges.is_array()) throw std::invalid_argument("finished_ahead");
  FinishedRanges read;
  std::string last_n;  // of the last find read
  for (const json& r : ranges) {
    FinishedRange range;
    if (!r.is_object() || !read_count(r, "from", range.from) || !read_count(r, "to", range.to) ||
        range.from < (read.empty() ? next_window : read.back().to) || range.to <= range.from ||
        range.to > end_window || !r.contains("work") || !r.contains("finds") || !r["finds"].is_array())
      throw std::invalid_argument("finished_ahead");
    range.work = counts_from_json(r["work"]);
    for (const json& f : r["finds"]) {
      FoundQuadruplet find = quadruplet_from_json(f);
      const std::string& n = find.members[0].member;
      if (find.window < range.from || find.window >= range.to || (!last_n.empty() && !decimal_below(last_n, n)))
        throw std::invalid_argument("finished_ahead");
      last_n = n;
      range.finds.push_back(std::move(find));
    }
    if (range.work.fermat_passes / 4 < static_cast<int64_t>(range.finds.size()))
      throw std::invalid_argument("finished_ahead");
    read.push_back(std::move(range));
  }
  return read;
}

// Raises an exception for anything the writer could not have written: values out
// of their ranges, and state that contradicts itself or the arguments.
Checkpoint from_json(const json& p) {
  Checkpoint c;
  const RunArguments& a = c.arguments = arguments_from_json(p.at("arguments"));
  check_start(a);

  RunTotals& t = c.totals;
  const int64_t last_window = a.max_windows == 0 ? RUN_WINDOWS - 1 : std::min(a.max_windows, RUN_WINDOWS - 1);
  // A run stops at its window limit; a unit searches its windows alone.
  t.windows = a.is_unit() ? integer_at(p, "next_window", a.unit_first, a.unit_end())
                          : integer_at(p, "next_window", 0, last_window);
  c.finds = p.at("finds").get<std::vector<std::string>>();
  t.found = static_cast<int32_t>(c.finds.size());
  const json& seconds = p.at("seconds");
  if (!seconds.is_number() || !std::isfinite(seconds.get<double>()) || seconds.get<double>() < 0)
    throw std::invalid_argument("seconds");
  t.seconds = seconds.get<double>();
  t.counts.hits = integer_at(p, "hits", 0, COUNTER_LIMIT);
  // Checkpoints of runs without the deep sieve may lack it: every hit was left.
  t.counts.hits_left = p.contains("hits_left") ? integer_at(p, "hits_left", 0, t.counts.hits) : t.counts.hits;
  t.counts.tested = integer_at(p, "tested", 0, COUNTER_LIMIT);
  t.counts.fermat_tests = integer_at(p, "fermat_tests", 0, COUNTER_LIMIT);
  t.counts.fermat_passes = integer_at(p, "fermat_passes", 0, COUNTER_LIMIT);
  c.results_size = static_cast<uint64_t>(integer_at(p, "results_size", 0, INT64_MAX));  // a file size
  c.results_hash = hash_value(p.at("results_hash").get<std::string>());
  c.complete = p.at("complete").get<bool>();
  if (p.contains("finished_ahead"))
    c.finished_ahead = finished_ranges_from_json(p["finished_ahead"], t.windows,
                                                 a.max_windows == 0 ? RUN_WINDOWS : last_window);

  // The finds of the run so far, in ascending order; all it wanted when complete.
  // A unit finds what its windows hold, whatever the count.
  if (!a.is_unit() &&
      (c.finds.size() > static_cast<size_t>(a.count) || (c.complete && c.finds.size() != static_cast<size_t>(a.count))))
    throw std::invalid_argument("finds");
  if (a.is_unit() && c.complete && t.windows != a.unit_end()) throw std::invalid_argument("complete");
  for (size_t i = 0; i < c.finds.size(); ++i) {
    if (!is_find_text(c.finds[i]) || (i > 0 && !find_below(c.finds[i - 1], c.finds[i])))
      throw std::invalid_argument("finds");
  }
  // Without a results file nothing is recorded of one; an empty one has the hash
  // of nothing, which resume checks.
  const bool results_consistent = a.output.empty() ? c.results_size == 0 && c.results_hash == 0
                                                    : c.results_size != 0 || c.results_hash == fnv1a(nullptr, 0);
  if (!results_consistent) throw std::invalid_argument("results");
  if (a.is_unit()) read_unit_state(p.at("unit"), c);
  return c;
}

CheckpointError system_error(const std::string& what, const std::string& path) {
  return CheckpointError(what + " '" + path + "': " + std::strerror(errno));
}

}  // namespace

CheckpointLock::CheckpointLock(const std::string& checkpoint_path) {
  // A checkpoint is a regular file or none yet: a device would be read forever, or
  // replaced by the first checkpoint written.
  struct stat status {};
  if (stat(checkpoint_path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
    throw CheckpointError("the checkpoint '" + checkpoint_path + "' is not a regular file");
  const std::string path = checkpoint_path + ".lock";
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) throw system_error("cannot lock the checkpoint", path);
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    close(fd_);
    if (busy) throw CheckpointError("the checkpoint '" + checkpoint_path + "' is in use by another run");
    throw system_error("cannot lock the checkpoint", path);
  }
}

CheckpointLock::~CheckpointLock() { close(fd_); }

void write_checkpoint(const std::string& path, const Checkpoint& checkpoint) {
  const json payload = to_json(checkpoint);
  const json document = {{"format", FORMAT_NAME},
                         {"version", CHECKPOINT_VERSION},
                         {"payload", payload},
                         {"checksum", checksum(payload)}};
  try {
    write_file_atomically(path, document.dump() + "\n", "the checkpoint", before_checkpoint_replaced);
  } catch (const AtomicWriteError& e) {
    throw CheckpointError(e.what());
  }
}

Checkpoint read_checkpoint(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw system_error("cannot read the checkpoint", path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string damaged = "the checkpoint '" + path + "' is damaged";
  json document;
  try {
    document = json::parse(text.str());
  } catch (const json::exception&) {
    throw CheckpointError(damaged + " (truncated or not a checkpoint)");
  }
  if (!document.is_object() || !document.contains("format") || document["format"] != FORMAT_NAME)
    throw CheckpointError("'" + path + "' is not a norvane checkpoint");
  if (!document.contains("version") || !document["version"].is_number_integer() ||
      document["version"] != CHECKPOINT_VERSION)
    throw CheckpointError("the checkpoint '" + path + "' has format version " +
                          (document.contains("version") ? document["version"].dump() : std::string("(none)")) +
                          "; this program reads version " + std::to_string(CHECKPOINT_VERSION));
  if (!document.contains("payload") || !document.contains("checksum") || !document["checksum"].is_string() ||
      document["checksum"].get<std::string>() != checksum(document["payload"]))
    throw CheckpointError(damaged + " (checksum mismatch)");
  try {
    return from_json(document["payload"]);
  } catch (const std::exception&) {
    throw CheckpointError(damaged + " (missing or invalid values)");
  }
}
