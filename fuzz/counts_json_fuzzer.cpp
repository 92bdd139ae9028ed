// The reader of a worker's counters on any JSON: FoundJsonError with a message, or
// exactly the five integers sent, each from 0 on, nothing rounded or wrapped, that
// whole member tests could have counted.
#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz/fuzz_check.h"
#include "texts/found_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) return 0;  // the JSON library's own errors are not this reader's
  SearchCounts counts;
  try {
    counts = counts_from_json(document);
  } catch (const FoundJsonError& e) {
    if (std::string(e.what()).empty()) fail("an error without a message for '" + text + "'");
    return 0;
  } catch (const std::exception& e) {
    fail("not a FoundJsonError: " + std::string(e.what()) + " for '" + text + "'");
  }
  if (counts.hits < 0 || counts.hits_left < 0 || counts.tested < 0 || counts.fermat_tests < 0 ||
      counts.fermat_passes < 0)
    fail("a negative counter from '" + text + "'");
  // Each hit tested has one to four Fermat tests, all passed but perhaps the last.
  const __int128 tested = counts.tested, tests = counts.fermat_tests, passes = counts.fermat_passes;
  if (counts.hits_left > counts.hits || counts.tested > counts.hits_left || tests < tested || tests > 4 * tested ||
      passes > tests || tests - passes > tested)
    fail("counters that do not add up from '" + text + "'");
  // Integers compare by value whatever their JSON kind; a fraction must not pass as one.
  const bool five_integers = document.is_array() && document.size() == 5 &&
                             std::all_of(document.begin(), document.end(),
                                         [](const nlohmann::json& v) { return v.is_number_integer(); });
  if (!five_integers || to_json(counts) != document) fail("counters other than the ones sent from '" + text + "'");
  return 0;
}
