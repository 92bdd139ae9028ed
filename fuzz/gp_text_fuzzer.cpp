// The strict reader of GP texts (certificate files from anyone) on any text:
// GpTextError with a message, or a value whose written text reads back as itself.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "verify/gp_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  GpValue value;
  try {
    value = read_gp_text(text);
  } catch (const GpTextError& e) {
    if (std::string(e.what()).empty()) fail("an error without a message for '" + printable(text) + "'");
    return 0;
  }
  const std::string written = gp_text(value);
  if (gp_text(read_gp_text(written)) != written) fail("'" + printable(text) + "' does not read back as written");
  return 0;
}
