// norvane-verify's reader of results files on any text: ResultsError with a
// message, or finds of four members, each with decimal texts, that read back the
// same once written again as the window's lines.
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_check.h"
#include "verify/results_reader.h"

namespace {

// The emptiness test is needed because find_first_not_of also gives npos for an empty text.
// Leading zeros pass, so "007" counts as decimal.
bool is_decimal(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::vector<ClaimedFind> read(const std::string& text) {
  std::istringstream in(text);
  return read_results(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built from pointer and length, since the input has no terminator and may hold zero bytes.
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ClaimedFind> finds;
  try {
    finds = read(text);
  } catch (const ResultsError& e) {
    if (std::string(e.what()).empty()) fail("an error without a message for '" + printable(text) + "'");
    return 0;
  } catch (const std::exception& e) {
    fail("not a ResultsError: " + std::string(e.what()) + " for '" + printable(text) + "'");
  }
  std::string lines;
  for (const ClaimedFind& find : finds) {
    for (const ClaimedMember& m : find.members) {
      if (!is_decimal(m.member) || !is_decimal(m.f) || !is_decimal(m.q))
        fail("a member that is not decimal in '" + printable(text) + "'");
      // Member 15 with f 3 and q 5 becomes "15", then "  = 3 · 5" on the next line. Nothing marks
      // where one find ends, so the second reading must regroup the members itself.
      lines += m.member + "\n  = " + m.f + " \u00B7 " + m.q + "\n";
    }
  }
  // Outside the try: an exception on the rewritten lines escapes instead of passing as a rejected
  // input.
  const std::vector<ClaimedFind> again = read(lines);
  // Compared first because the loop below indexes both vectors with the same k.
  if (again.size() != finds.size()) fail("finds read back differ for '" + printable(text) + "'");
  for (size_t k = 0; k < finds.size(); ++k)
    for (size_t i = 0; i < 4; ++i)
      if (again[k].members[i].member != finds[k].members[i].member || again[k].members[i].f != finds[k].members[i].f ||
          again[k].members[i].q != finds[k].members[i].q)
        fail("finds read back differ for '" + printable(text) + "'");
  return 0;
}
