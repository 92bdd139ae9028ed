// The checkpoint reader on damaged files: each input is a checkpoint file's text,
// read as it is and, when it holds a payload, again with the checksum made to fit
// (as a file edited by hand or written by a faulty program would be). Reading
// either gives CheckpointError with a message, or a checkpoint the writer could
// have written: exactly what the file says, consistent in itself and with its
// arguments (checked against GMP and an independent model of the number reader),
// and the same once written and read again; resuming it is resuming a real run.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/checkpoint.h"
#include "cli/number_text.h"
#include "cli/results_file.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/reference_reader.h"
#include "search/run_origin.h"
#include "texts/start_text.h"

namespace {

using nlohmann::json;

// The files of this process, in a directory removed at exit: the input and the
// checkpoint written again. In memory where there is a tmpfs, since the writer
// syncs every file it writes.
struct Scratch {
  std::string dir;
  Scratch() {
    for (const char* place : {"/dev/shm", "/tmp"}) {
      std::string name = std::string(place) + "/norvane-checkpoint-fuzz-XXXXXX";
      if (mkdtemp(name.data())) {
        dir = name;
        return;
      }
    }
    fail("cannot make a scratch directory");
  }
  std::string input() const { return dir + "/input.checkpoint"; }
  std::string rewritten() const { return dir + "/rewritten.checkpoint"; }
};

void remove_scratch();

const Scratch& scratch() {
  static const Scratch* s = [] {
    const Scratch* made = new Scratch;
    std::atexit(remove_scratch);
    return made;
  }();
  return *s;
}

void remove_scratch() {
  for (const std::string& file : {scratch().input(), scratch().rewritten(), scratch().rewritten() + ".tmp"})
    unlink(file.c_str());
  rmdir(scratch().dir.c_str());
}

void write_text(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
    fail("cannot write " + path);
}

// The file the writer makes of `c`, which holds every value of it.
std::string written(const std::string& path, const Checkpoint& c) {
  write_checkpoint(path, c);
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool holds_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

// What a run reads as a divisor field: empty, or a whole number in the console's syntax.
bool readable_field(const std::string& text) { return text.empty() || read_whole_number(text).has_value(); }

// The finds are candidates in decimal (n = 10 k + 1 above zero), strictly ascending.
std::string finds_problem(const std::vector<std::string>& finds) {
  Mpz previous, n;
  for (size_t i = 0; i < finds.size(); ++i) {
    const std::string& text = finds[i];
    if (text.empty() || text[0] == '0' || text.find_first_not_of("0123456789") != std::string::npos ||
        mpz_set_str(n, text.c_str(), 10) != 0)
      return "find '" + text + "' is not a decimal number";
    if (mpz_fdiv_ui(n, 10) != 1) return "find " + text + " does not end in 1";
    if (i > 0 && mpz_cmp(previous, n) >= 0) return "finds out of order at " + text;
    mpz_set(previous, n);
  }
  return "";
}

// Why `c` is no checkpoint the writer could have written; empty when it is one.
std::string problem(const Checkpoint& c) {
  const RunArguments& a = c.arguments;
  const RunTotals& t = c.totals;
  if (a.count < 1 || a.count > 100) return "count " + std::to_string(a.count);
  if (t.found != static_cast<int32_t>(c.finds.size())) return "found count differs from the finds";
  if (c.finds.size() > static_cast<size_t>(a.count)) return "more finds than wanted";
  if (c.complete && c.finds.size() != static_cast<size_t>(a.count)) return "complete without every find";
  const std::string finds = finds_problem(c.finds);
  if (!finds.empty()) return finds;
  if (a.max_windows < 0 || t.windows < 0 || t.windows >= (int64_t{1} << 43)) return "window numbers";
  if (a.max_windows != 0 && t.windows > a.max_windows) return "next window past the window limit";
  const SearchCounts& k = t.counts;
  if (k.hits < 0 || k.tested < 0 || k.fermat_tests < 0 || k.fermat_passes < 0) return "negative counter";
  if (k.hits_left < 0 || k.hits_left > k.hits) return "hits left";
  if (a.sieve.memory_bytes < (uint64_t{1} << 20) || a.sieve.memory_bytes > (uint64_t{1} << 50)) return "sieve memory";
  if (!std::isfinite(t.seconds) || t.seconds < 0) return "seconds";
  if (holds_nul(a.start) || holds_nul(a.max_divisor) || holds_nul(a.min_divisor) || holds_nul(a.output))
    return "NUL in an argument";
  if (character_count(a.start) >= SHORTEST_START && !reference_read(a.start, 10, true, "").accepted)
    return "start the run cannot read";
  if (!readable_field(a.max_divisor) || !readable_field(a.min_divisor)) return "divisor field the run cannot read";
  if (a.output.empty() ? c.results_size != 0 || c.results_hash != 0
                       : a.output[0] != '/' || (c.results_size == 0 && c.results_hash != fnv1a(nullptr, 0)))
    return "results file state";
  if (c.results_size > uint64_t{INT64_MAX}) return "results size";
  return "";
}

// Whether `input` holds every value of `written` (objects key by key, numbers by
// value): what was read is what the file says, nothing rounded, wrapped or
// defaulted. Keys the writer does not write may be there too.
bool holds(const json& input, const json& written) {
  if (!written.is_object()) return input == written;
  if (!input.is_object()) return false;
  for (const auto& [key, value] : written.items()) {
    if (!input.contains(key) || !holds(input[key], value)) return false;
  }
  return true;
}

// Reads the file at `path`, which holds `text`: a clean refusal, or a checkpoint
// that passes every check, is what the file says, and reads back the same once
// written again.
void check_read(const std::string& path, const std::string& text) {
  Checkpoint c;
  try {
    c = read_checkpoint(path);
  } catch (const CheckpointError& e) {
    if (std::string(e.what()).empty()) fail("an error without a message for '" + text + "'");
    return;
  } catch (const std::exception& e) {
    fail("not a CheckpointError: " + std::string(e.what()) + " for '" + text + "'");
  }
  const std::string why = problem(c);
  if (!why.empty()) fail("read a checkpoint the writer could not have written (" + why + "): '" + text + "'");
  std::string once;
  try {
    once = written(scratch().rewritten(), c);
    if (written(scratch().rewritten(), read_checkpoint(scratch().rewritten())) != once)
      fail("written again, reads back otherwise: '" + text + "'");
  } catch (const std::exception& e) {
    fail("written again, not read back (" + std::string(e.what()) + "): '" + text + "'");
  }
  const json input = json::parse(text);
  json output = json::parse(once);
  // A checkpoint from before the deep sieve or the work units lacks their keys: they
  // read as every hit left and the default settings (no unit), and nothing else may
  // be defaulted.
  const json& in = input["payload"];
  json& out = output["payload"];
  if (!in.contains("hits_left")) {
    if (out["hits_left"] != out["hits"]) fail("hits_left defaulted otherwise: '" + text + "'");
    out.erase("hits_left");
  }
  for (const auto& [key, value] : {std::pair<const char*, json>{"sieve_depth", "auto"}, {"sieve_memory", RunArguments().sieve.memory_bytes},
                                     {"windows", ""}, {"unit_result", ""}}) {
    if (in.contains("arguments") && in["arguments"].is_object() && !in["arguments"].contains(key)) {
      if (out["arguments"][key] != value) fail(std::string(key) + " defaulted otherwise: '" + text + "'");
      out["arguments"].erase(key);
    }
  }
  if (input["format"] != output["format"] || input["version"] != output["version"] ||
      !holds(input["payload"], output["payload"]))
    fail("read otherwise than the file says: '" + text + "', written again: '" + once + "'");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string path = scratch().input();
  write_text(path, text);
  check_read(path, text);

  json document = json::parse(text, nullptr, false);
  if (!document.is_object() || !document.contains("payload")) return 0;
  const std::string payload = document["payload"].dump();
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(payload.data(), payload.size())));
  document["checksum"] = hash;
  const std::string sealed = document.dump();
  write_text(path, sealed);
  check_read(path, sealed);
  return 0;
}
