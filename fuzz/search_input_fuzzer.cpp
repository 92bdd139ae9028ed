// The search's input reading end to end: arbitrary texts for the start number and
// the two divisor fields give either a run of at most one sieve window or exactly
// the error message an independent model of the field reading predicts.
//
// Input: the start text, the largest divisor and the smallest divisor, separated
// by line feeds (missing fields are empty). NUL bytes are dropped: no front end
// can hand one over (command-line arguments and line edits end there). One search object serves every input,
// so each run also starts from whatever state the previous one left.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/reference_reader.h"
#include "tests/support/scripted_form.h"

namespace {

const char* const MIDDLE_DOT = " \u00B7 ";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A divisor field: blanks around an optionally signed decimal integer of 32 bits.
bool valid_integer_text(const std::string& text) {
  size_t i = 0, end = text.size();
  while (i < end && is_blank(text[i])) ++i;
  while (end > i && is_blank(text[end - 1])) --end;
  Mpz v;
  const std::string core = text.substr(i, end - i);
  size_t digits_from = core.size() > 0 && (core[0] == '+' || core[0] == '-') ? 1 : 0;
  if (digits_from == core.size()) return false;
  if (!std::all_of(core.begin() + static_cast<ptrdiff_t>(digits_from), core.end(),
                   [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  mpz_set_str(v, core.c_str() + (core[0] == '+' ? 1 : 0), 10);
  return mpz_cmp_si(v.v, INT32_MIN) >= 0 && mpz_cmp_si(v.v, INT32_MAX) <= 0;
}

int64_t field_value(const std::string& text, int64_t empty_value, int64_t lo, int64_t hi) {
  if (text.empty()) return empty_value;
  return std::clamp<int64_t>(std::stoll(text), lo, hi);
}

size_t character_count(const std::string& text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}

std::vector<std::string> split_fields(const uint8_t* data, size_t size) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\0') continue;
    if (data[i] == '\n' && fields.size() < 3) fields.emplace_back();
    else fields.back() += static_cast<char>(data[i]);
  }
  fields.resize(3);
  return fields;
}

// A written quadruplet: four members n, n+2, n+6, n+8 in the first window above
// origin, each "member\r\n  = f · q" with f a prime in range and q a base-2
// probable prime.
void check_quadruplet(const std::vector<std::string>& entries, mpz_srcptr origin, uint32_t lo, uint32_t hi,
                      const std::string& context) {
  const int steps[4] = {0, 2, 6, 8};
  Mpz n, member, f, q, product, offset, e, two, x;
  for (int i = 0; i < 4; ++i) {
    const std::string& entry = entries[static_cast<size_t>(i)];
    const size_t eq = entry.find("\r\n  = ");
    const size_t dot = entry.find(MIDDLE_DOT);
    if (eq == std::string::npos || dot == std::string::npos) fail(context + ": entry '" + entry + "'");
    mpz_set_str(member, entry.substr(0, eq).c_str(), 10);
    mpz_set_str(f, entry.substr(eq + 6, dot - eq - 6).c_str(), 10);
    mpz_set_str(q, entry.substr(dot + std::string(MIDDLE_DOT).size()).c_str(), 10);
    if (i == 0) mpz_set(n, member);
    mpz_sub(offset, member, n);
    mpz_mul(product, f, q);
    mpz_sub_ui(e, q, 1);
    mpz_set_ui(two, 2);
    mpz_powm(x, two, e, q);
    if (mpz_cmp_ui(offset.v, steps[i]) != 0 || mpz_cmp(product, member) != 0 || mpz_probab_prime_p(f, 5) == 0 ||
        mpz_cmp_ui(f.v, lo) < 0 || mpz_cmp_ui(f.v, hi) > 0 || mpz_cmp_ui(x.v, 1) != 0)
      fail(context + ": entry " + std::to_string(i) + " is not a member: '" + entry + "'");
  }
  mpz_sub(offset, n, origin);
  if (mpz_cmp_ui(offset.v, 1) < 0 || mpz_cmp_ui(offset.v, 999991) > 0 || mpz_fdiv_ui(offset, 10) != 1)
    fail(context + ": quadruplet outside the first window");
}

ScriptedWindow& shared_window() {
  static ScriptedWindow* s = new ScriptedWindow;
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> fields = split_fields(data, size);
  ScriptedWindow& s = shared_window();
  ScriptedForm& fe = s.form;
  fe.start = fields[0];
  fe.max_divisor = fields[1];
  fe.min_divisor = fields[2];
  s.search.set_window_limit(1);
  fe.lines.clear();
  fe.errors.clear();
  fe.button_captions.clear();
  fe.start_texts_set.clear();
  const std::string context = "start '" + fields[0] + "', largest '" + fields[1] + "', smallest '" + fields[2] + "'";

  // The model: the start replacement, then the two fields, then the start number.
  const bool replaced = character_count(fields[0]) < 10;
  const std::string start = replaced ? "100000000" : fields[0];
  std::string error;
  ReaderVerdict read;
  if (!fields[1].empty() && !valid_integer_text(fields[1])) {
    error = "'" + fields[1] + "' is not a valid integer value";
  } else if (!fields[2].empty() && !valid_integer_text(fields[2])) {
    error = "'" + fields[2] + "' is not a valid integer value";
  } else {
    read = reference_read(start, 10, true, "");
    if (!read.accepted) error = read.message;
  }

  s.search.Button1Click();

  if (fe.start_texts_set != (replaced ? std::vector<std::string>{"100000000"} : std::vector<std::string>{}))
    fail(context + ": start field replacement");
  if (fe.button_captions != std::vector<std::string>{"Abbruch", "Suche"} || s.search.running())
    fail(context + ": the search did not return to idle");
  if (!error.empty()) {
    if (fe.errors != std::vector<std::string>{error} || !fe.lines.empty())
      fail(context + ": expected only the error '" + error + "'" +
           (fe.errors.empty() ? std::string(", got none") : ", got '" + fe.errors[0] + "'"));
    return 0;
  }
  if (!fe.errors.empty()) fail(context + ": unexpected error '" + fe.errors[0] + "'");
  const size_t n = fe.lines.size();
  if ((n != 2 && n != 6) || fe.lines[n - 2] != "Zeit: 0 s " || fe.lines[n - 1] != "----------")
    fail(context + ": unexpected output of " + std::to_string(n) + " lines");
  // The one window is finished, unless the run ended at its quadruplet.
  const int64_t windows = s.search.progress().windows;
  if (windows != (n == 6 ? 0 : 1)) fail(context + ": " + std::to_string(windows) + " windows finished");
  if (n == 6) {
    Mpz origin;
    mpz_set_str(origin, read.digits.c_str(), 10);
    if (read.negative) mpz_neg(origin, origin);
    mpz_cdiv_q_ui(origin, origin, 10);
    mpz_mul_ui(origin, origin, 10);
    const int64_t hi = std::min<int64_t>(field_value(fields[1], 10000, 1000, 10000000), 32767);
    const int64_t lo = std::min<int64_t>(field_value(fields[2], 3, 3, INT32_MAX), hi);
    check_quadruplet(fe.lines, origin, static_cast<uint32_t>(lo), static_cast<uint32_t>(hi), context);
  }
  return 0;
}
