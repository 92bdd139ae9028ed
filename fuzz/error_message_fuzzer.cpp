// The coordinator's reader of a worker's error, on any text: a MessageError with a
// message, or the text of the error, which the writer writes again to the same
// text (a message that is no UTF-8 is written with its bad bytes replaced).
#include <cstdint>
#include <string>

#include "cluster/messages.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string message;
  try {
    message = read_error(text);
  } catch (const MessageError& e) {
    if (std::string(e.what()).empty()) fail("an error without a message for '" + printable(text) + "'");
    return 0;
  } catch (const std::exception& e) {
    fail("not a MessageError: " + std::string(e.what()) + " for '" + printable(text) + "'");
  }
  if (read_error(error_body(message)) != message) fail("read back otherwise from '" + printable(text) + "'");
  // Any message at all can be sent: bytes that are no UTF-8 are replaced, never an exception.
  read_error(error_body(text));
  return 0;
}
