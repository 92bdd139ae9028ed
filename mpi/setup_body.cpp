// The run request's fields as the setup message carries them.
#include "mpi/setup_body.h"

#include <nlohmann/json.hpp>

#include "cluster/messages.h"

using nlohmann::json;

// Turns a run request into a JSON text and back, so that a worker can rebuild the coordinator's
// settings. The reader first collects the numbers in 64-bit variables and checks them together,
// and fills the request after that, so a damaged body ends in an exception and never in a
// half-filled request.
std::string setup_body(const RunRequest& request, int threads) {
  return json{{"start", request.start},
              {"min_divisor", request.divisors.min_divisor},
              {"max_divisor", request.divisors.max_divisor},
              {"sieve_mode", static_cast<int>(request.sieve.mode)},
              {"sieve_depth", request.sieve.depth},
              {"sieve_memory", request.sieve.memory_bytes},
              {"threads", threads}}
      .dump();
}

RunRequest read_setup_body(const std::string& body, int default_threads) {
  const json setup = parse_body(body, "a setup");
  RunRequest request;
  int64_t min_divisor = 0, max_divisor = 0, mode = 0, depth = 0, memory = 0, threads = 0;
  // The order matters: && stops at the first failure, so "start" is looked up after the body is
  // known to be an object that contains it. The limits on the divisors and threads also make the
  // narrowing casts below lossless; a min_divisor of 2 or a max_divisor of 999 is refused.
  const bool valid = setup.is_object() && setup.contains("start") && setup["start"].is_string() &&
                     read_count(setup, "min_divisor", min_divisor) && min_divisor >= 3 && min_divisor <= INT32_MAX &&
                     read_count(setup, "max_divisor", max_divisor) && max_divisor >= 1000 &&
                     max_divisor <= 10000000 &&
                     read_count(setup, "sieve_mode", mode) && mode <= static_cast<int>(SieveDepth::Mode::automatic) &&
                     read_count(setup, "sieve_depth", depth) && read_count(setup, "sieve_memory", memory) &&
                     read_count(setup, "threads", threads) && threads <= INT32_MAX;
  if (!valid) throw MessageError("a setup is damaged (missing or invalid values)");
  request.start = setup["start"].get<std::string>();
  request.divisors.min_divisor = static_cast<int32_t>(min_divisor);
  request.divisors.max_divisor = static_cast<int32_t>(max_divisor);
  request.sieve = {static_cast<SieveDepth::Mode>(mode), static_cast<uint64_t>(depth), static_cast<uint64_t>(memory)};
  // A body with threads 8 gives 8; one with 0 leaves the choice to the worker's default_threads.
  request.threads = threads > 0 ? static_cast<int>(threads) : default_threads;
  return request;
}
