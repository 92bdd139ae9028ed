// The reader of a work unit's result on any JSON (a result may come from any host):
// UnitResultError with a message, or a result its writer could have written: every
// find inside the unit's windows, each member f * q as GMP computes it, and the
// same document once written and read again.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/unit_result.h"
#include "fuzz/found_members.h"
#include "fuzz/fuzz_check.h"

namespace {

// Why `find` is no find of the unit `a`; empty when it is one.
std::string problem(const UnitFind& find, const RunArguments& a) {
  const FoundQuadruplet& q = find.quadruplet;
  if (q.window < a.unit_first || q.window >= a.unit_end()) return "a find outside the unit's windows";
  return members_problem(q);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) return 0;  // the JSON library's own errors are not this reader's
  UnitResult result;
  try {
    result = unit_result_from_json(document);
  } catch (const UnitResultError& e) {
    if (std::string(e.what()).empty()) fail("an error without a message for '" + text + "'");
    return 0;
  } catch (const std::exception& e) {
    fail("not a UnitResultError: " + std::string(e.what()) + " for '" + text + "'");
  }
  for (const UnitFind& find : result.finds) {
    const std::string why = problem(find, result.arguments);
    if (!why.empty()) fail("read a result no host could have written (" + why + "): '" + text + "'");
  }
  const nlohmann::ordered_json written = unit_result_json(result);
  if (unit_result_json(unit_result_from_json(nlohmann::json::parse(written.dump()))) != written)
    fail("read otherwise once written again: '" + text + "', written: '" + written.dump() + "'");
  return 0;
}
