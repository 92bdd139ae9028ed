// The reader of a work unit's result on any JSON (a result may come from any host):
// UnitResultError with a message, or a result its writer could have written: every
// find inside the unit's windows, each member f * q as GMP computes it, and the
// same document once written and read again.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/unit_result.h"
#include "fuzz/fuzz_check.h"
#include "search/search_limits.h"

namespace {

// Why `find` is no find of the unit `a`; empty when it is one.
std::string problem(const UnitFind& find, const RunArguments& a) {
  const FoundQuadruplet& q = find.quadruplet;
  if (q.window < a.unit_first || q.window >= a.unit_end()) return "a find outside the unit's windows";
  Mpz n, member, product;
  mpz_set_str(n, q.members[0].member.c_str(), 10);
  for (size_t i = 0; i < 4; ++i) {
    mpz_set_str(member, q.members[i].member.c_str(), 10);
    mpz_set_str(product, q.members[i].cofactor.c_str(), 10);
    mpz_mul_ui(product, product, q.members[i].f);
    if (mpz_cmp(product, member) != 0) return "f * q is not the member";
    mpz_sub(product, member, n);
    if (mpz_cmp_ui(product.v, static_cast<unsigned long>(MEMBER_STEPS[i])) != 0) return "members not n, n+2, n+6, n+8";
  }
  return "";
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
