// A worker's reader of the coordinator's chunk, on any text: a MessageError with a
// message, or a chunk of windows from 0 on, at least one, below 2^43, with a
// positive finite report interval, that reads back as written.
#include <cmath>
#include <cstdint>
#include <string>

#include "cluster/messages.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Chunk chunk;
  try {
    chunk = read_chunk(text);
  } catch (const MessageError& e) {
    if (std::string(e.what()).empty()) fail("an error without a message for '" + printable(text) + "'");
    return 0;
  } catch (const std::exception& e) {
    fail("not a MessageError: " + std::string(e.what()) + " for '" + printable(text) + "'");
  }
  if (chunk.first < 0 || chunk.count < 1 || chunk.first + chunk.count > (int64_t{1} << 43) ||
      !std::isfinite(chunk.report_seconds) || chunk.report_seconds <= 0)
    fail("a chunk no coordinator hands out from '" + printable(text) + "'");
  const Chunk again = read_chunk(chunk_body(chunk));
  if (again.first != chunk.first || again.count != chunk.count || again.report_seconds != chunk.report_seconds)
    fail("read back otherwise from '" + printable(text) + "'");
  return 0;
}
