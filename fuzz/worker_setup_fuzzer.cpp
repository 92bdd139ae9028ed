// A cluster worker's reader of its setup message, on any text: a WorkerSetupError
// with a message, or a run request within the bounds the console gives a run (a
// start, divisors from 3 and up to 10^7, the worker threads from 1 to 1024), read
// the same way twice.
#include <cstdint>
#include <string>

#include "cli/console.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  RunRequest request;
  try {
    request = worker_run_request(text, 3);
  } catch (const WorkerSetupError& e) {
    if (std::string(e.what()).empty()) fail("an error without a message for '" + printable(text) + "'");
    return 0;
  } catch (const std::exception& e) {
    fail("not a WorkerSetupError: " + std::string(e.what()) + " for '" + printable(text) + "'");
  }
  if (request.start.empty()) fail("no start read from '" + printable(text) + "'");
  if (request.divisors.min_divisor < 3 || request.divisors.max_divisor > 10000000)
    fail("divisors out of bounds read from '" + printable(text) + "'");
  if (request.threads < 1 || request.threads > 1024) fail("threads out of bounds read from '" + printable(text) + "'");
  const RunRequest again = worker_run_request(text, 3);
  if (again.start != request.start || again.threads != request.threads || again.sieve.depth != request.sieve.depth)
    fail("read otherwise the second time: '" + printable(text) + "'");
  return 0;
}
