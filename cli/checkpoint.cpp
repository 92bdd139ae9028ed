// The checkpoint of a console run: written atomically, read with every check.
#include "cli/checkpoint.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/console_seams.h"
#include "cli/results_file.h"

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

json to_json(const Checkpoint& c) {
  const RunArguments& a = c.arguments;
  const RunTotals& t = c.totals;
  return json{
      {"arguments",
       {{"start", a.start},
        {"max_divisor", a.max_divisor},
        {"min_divisor", a.min_divisor},
        {"count", a.count},
        {"max_windows", a.max_windows},
        {"format", a.format == OutputFormat::jsonl ? "jsonl" : "text"},
        {"output", a.output},
        {"sieve_depth", sieve_depth_text(a.sieve)},
        {"sieve_memory", a.sieve.memory_bytes}}},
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
}

Checkpoint from_json(const json& p) {
  Checkpoint c;
  RunArguments& a = c.arguments;
  const json& args = p.at("arguments");
  a.start = args.at("start").get<std::string>();
  a.max_divisor = args.at("max_divisor").get<std::string>();
  a.min_divisor = args.at("min_divisor").get<std::string>();
  a.count = args.at("count").get<int32_t>();
  a.max_windows = args.at("max_windows").get<int64_t>();
  const std::string format = args.at("format").get<std::string>();
  if (format != "text" && format != "jsonl") throw std::invalid_argument("format");
  a.format = format == "jsonl" ? OutputFormat::jsonl : OutputFormat::text;
  a.output = args.at("output").get<std::string>();
  // Checkpoints of runs before the deep sieve lack its settings: such a run goes on
  // with the defaults.
  a.sieve.memory_bytes = args.value("sieve_memory", DEFAULT_SIEVE_MEMORY);
  if (!read_sieve_depth(args.value("sieve_depth", std::string("auto")), a.sieve) || a.sieve.memory_bytes == 0)
    throw std::invalid_argument("sieve");
  RunTotals& t = c.totals;
  t.windows = p.at("next_window").get<int64_t>();
  c.finds = p.at("finds").get<std::vector<std::string>>();
  t.found = static_cast<int32_t>(c.finds.size());
  t.seconds = p.at("seconds").get<double>();
  t.counts.hits = p.at("hits").get<int64_t>();
  // Checkpoints of runs without the deep sieve may lack it: every hit was left.
  t.counts.hits_left = p.value("hits_left", t.counts.hits);
  t.counts.tested = p.at("tested").get<int64_t>();
  t.counts.fermat_tests = p.at("fermat_tests").get<int64_t>();
  t.counts.fermat_passes = p.at("fermat_passes").get<int64_t>();
  c.results_size = p.at("results_size").get<uint64_t>();
  c.results_hash = std::stoull(p.at("results_hash").get<std::string>(), nullptr, 16);
  c.complete = p.at("complete").get<bool>();
  if (t.windows < 0 || a.count < 1 || a.count > 100 || a.max_windows < 0 ||
      c.finds.size() > static_cast<size_t>(a.count))
    throw std::invalid_argument("values");
  return c;
}

CheckpointError system_error(const std::string& what, const std::string& path) {
  return CheckpointError(what + " '" + path + "': " + std::strerror(errno));
}

// Writes all of text to fd.
bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

CheckpointLock::CheckpointLock(const std::string& checkpoint_path) {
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
  const std::string text = document.dump() + "\n";
  const std::string temporary = path + ".tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw system_error("cannot write the checkpoint", temporary);
  const bool written = write_all(fd, text) && fsync(fd) == 0;
  const int saved_errno = errno;
  close(fd);
  errno = saved_errno;
  if (!written) {
    unlink(temporary.c_str());
    throw system_error("cannot write the checkpoint", temporary);
  }
  before_checkpoint_replaced(temporary);
  if (rename(temporary.c_str(), path.c_str()) != 0) throw system_error("cannot write the checkpoint", path);
  // The rename itself reaches the disk with the directory.
  const int dir = open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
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
  if (!document.is_object() || document.value("format", "") != FORMAT_NAME)
    throw CheckpointError("'" + path + "' is not a norvane checkpoint");
  if (!document.contains("version") || !document["version"].is_number_integer() ||
      document["version"].get<int>() != CHECKPOINT_VERSION)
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
