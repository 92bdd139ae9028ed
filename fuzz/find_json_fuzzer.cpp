// The reader of a worker's find on any JSON: FoundJsonError with a message, or a find
// the member test could have made, checked with GMP (decimal members n, n+2, n+6,
// n+8 with n = 10 k + 1, each f * q with f a prime from 3 to 32767; a window from
// 0 on, whose work holds a hit tested and four tests passed), exactly as sent:
// nothing rounded, wrapped or cut short.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz/found_members.h"
#include "fuzz/fuzz_check.h"
#include "search/search_limits.h"
#include "texts/found_json.h"

namespace {

bool is_decimal(const std::string& text) {
  return !text.empty() && text[0] != '0' && text.find_first_not_of("0123456789") == std::string::npos;
}

// Why `find` is no find the member test could have made; empty when it is one.
std::string problem(const FoundQuadruplet& find) {
  if (find.window < 0 || find.window >= (int64_t{1} << 43)) return "a window out of range";
  Mpz f, n;
  for (size_t i = 0; i < 4; ++i) {
    const FoundMember& m = find.members[i];
    if (!is_decimal(m.member) || !is_decimal(m.cofactor)) return "member " + std::to_string(i + 1) + " not decimal";
    mpz_set_ui(f, m.f);
    if (m.f < 3 || m.f > LARGEST_SMALL_DIVISOR || mpz_probab_prime_p(f, 25) == 0) return "f not a small prime";
  }
  if (const std::string why = members_problem(find); !why.empty()) return why;
  mpz_set_str(n, find.members[0].member.c_str(), 10);
  if (mpz_fdiv_ui(n, 10) != 1) return "n does not end in 1";
  if (find.work_in_window.tested < 1 || find.work_in_window.fermat_passes < 4) return "work without the find";
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) return 0;  // the JSON library's own errors are not this reader's
  FoundQuadruplet find;
  try {
    find = quadruplet_from_json(document);
  } catch (const FoundJsonError& e) {
    if (std::string(e.what()).empty()) fail("an error without a message for '" + text + "'");
    return 0;
  } catch (const std::exception& e) {
    fail("not a FoundJsonError: " + std::string(e.what()) + " for '" + text + "'");
  }
  const std::string why = problem(find);
  if (!why.empty()) fail("read a find no worker could have made (" + why + "): '" + text + "'");
  const nlohmann::json sent = to_json(find);
  if (document["window"] != sent["window"] || document["members"] != sent["members"] ||
      document["work"] != sent["work"])
    fail("read otherwise than sent: '" + text + "', written again: '" + sent.dump() + "'");
  return 0;
}
