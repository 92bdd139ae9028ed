// A find and a search's counters as JSON: written compactly, read back with every
// check, the members' arithmetic by the library.
#include "texts/found_json.h"

#include <algorithm>
#include <cmath>

#include "mp/mp_number.h"
#include "numth/mp_numth.h"
#include "search/search_limits.h"

namespace {

using nlohmann::json;

// A positive decimal number as the library writes it: digits, no leading zero.
bool is_decimal(const std::string& text) {
  // The test for empty text comes first because text[0] is read next; quadruplet_from_json also
  // relies on it when it calls back(). "0" is refused like any leading zero.
  return !text.empty() && text[0] != '0' &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether f is a prime the small-factor search can give: from 3 to 32767.
bool is_small_divisor(int64_t f) {
  // The range is checked before the cast to 32 bits, which could otherwise turn a large value into
  // a small one that passes.
  if (f < 3 || f > LARGEST_SMALL_DIVISOR) return false;
  const mp_number number(static_cast<int32_t>(f));
  uint32_t least = 0;
  // The search for the least factor runs up to f itself, so a prime comes back as its own least
  // factor, while 9 gives 3 and is refused.
  mp_small_factor(number, 2, static_cast<uint32_t>(f), least);
  return least == f;
}

[[noreturn]] void damaged_find(const std::string& why) {
  throw FoundJsonError("a find is damaged (" + why + ")");
}

}  // namespace

bool read_count(const json& value, int64_t& out) {
  if (!value.is_number_integer()) return false;
  // An unsigned value is compared as unsigned before it is converted: 9223372036854775808 would
  // otherwise wrap to a negative count.
  if (value.is_number_unsigned() ? value.get<uint64_t>() > uint64_t{INT64_MAX} : value.get<int64_t>() < 0) return false;
  out = value.get<int64_t>();
  return true;
}

bool read_count(const json& object, const char* key, int64_t& out) {
  const auto field = object.find(key);
  return field != object.end() && read_count(*field, out);
}

bool decimal_below(const std::string& a, const std::string& b) {
  // Without leading zeros the longer number is the larger, so "99" is below "100"; at equal length
  // the order of the characters is the order of the numbers.
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

json to_json(const FoundQuadruplet& quadruplet) {
  json members = json::array();
  // Each member is an array without keys, so this order must match the indices 0, 1 and 2 in
  // quadruplet_from_json.
  for (const FoundMember& m : quadruplet.members) members.push_back({m.member, m.f, m.cofactor});
  return {{"window", quadruplet.window}, {"members", members}, {"work", to_json(quadruplet.work_in_window)}};
}

FoundQuadruplet quadruplet_from_json(const json& find) {
  FoundQuadruplet quadruplet;
  // The order matters: `find` must be known to be an object that contains "members" before the
  // const operator[] may look it up.
  const bool shaped = find.is_object() && read_count(find, "window", quadruplet.window) &&
                      quadruplet.window < WINDOW_LIMIT && find.contains("members") && find["members"].is_array() &&
                      find["members"].size() == 4;
  if (!shaped) damaged_find("missing or invalid values");
  mp_number n, member, product;
  for (size_t i = 0; i < 4; ++i) {
    const json& m = find["members"][i];
    int64_t f = 0;
    if (!m.is_array() || m.size() != 3 || !m[0].is_string() || !read_count(m[1], f) || !m[2].is_string())
      damaged_find("missing or invalid values");
    const std::string name = "member " + std::to_string(i + 1);
    FoundMember& found = quadruplet.members[i];
    found.member = m[0].get<std::string>();
    found.cofactor = m[2].get<std::string>();
    if (!is_decimal(found.member) || !is_decimal(found.cofactor) || (i == 0 && found.member.back() != '1'))
      damaged_find(name + " is not a candidate in decimal");
    if (!is_small_divisor(f))
      damaged_find("f of " + name + " is not a prime from 3 to " + std::to_string(LARGEST_SMALL_DIVISOR));
    found.f = static_cast<uint32_t>(f);

    // Only the library's overflow is translated here; the FoundJsonError thrown by damaged_find
    // inside the block passes through unchanged.
    try {
      mp_read_decimal(member, found.member);
      // The first member sets n, and the later ones are compared with n plus their step. That is
      // why only the first needs the check for a final 1.
      if (i == 0) mp_copy(member, n);
      mp_add_d(n, static_cast<mp_digit>(MEMBER_STEPS[i]), product);
      if (mp_cmp(member, product) != 0) damaged_find(name + " is not n+" + std::to_string(MEMBER_STEPS[i]));
      mp_read_decimal(product, found.cofactor);
      // Multiplying back proves that f divides the member without remainder: 7 * 142857959 must
      // give 1000005713 exactly.
      mp_mul_d(product, found.f, product);
    } catch (const MPXMaxDigits&) {
      damaged_find(name + " is beyond the numbers of the library");
    }
    if (mp_cmp(member, product) != 0) damaged_find("q * f is not " + name);
  }
  if (!find.contains("work")) damaged_find("missing or invalid values");
  quadruplet.work_in_window = counts_from_json(find["work"]);
  const SearchCounts& work = quadruplet.work_in_window;
  // Counters can add up and still be too small for a find: one hit tested with three passes is
  // consistent, but a quadruplet needs four.
  if (work.tested < 1 || work.fermat_passes < 4) damaged_find("the work of its window does not hold it");
  return quadruplet;
}

// The position is the only name a counter has, so this order must stay the one counts_from_json
// reads.
json to_json(const SearchCounts& c) { return {c.hits, c.hits_left, c.tested, c.fermat_tests, c.fermat_passes}; }

bool counts_add_up(const SearchCounts& c) {
  // Rounds up without adding 3 first, which could overflow near INT64_MAX. Five tests give 2, as
  // one hit takes at most four.
  const int64_t tests_by_four = c.fermat_tests / 4 + (c.fermat_tests % 4 != 0 ? 1 : 0);
  // A hit accounts for at most one failed test: with 2 hits tested and 5 tests, 3 passes are
  // possible, but 2 passes would leave 3 failures.
  return c.hits_left <= c.hits && c.tested <= c.hits_left && c.tested <= c.fermat_tests && tests_by_four <= c.tested &&
         c.fermat_passes <= c.fermat_tests && c.fermat_tests - c.fermat_passes <= c.tested;
}

SearchCounts counts_from_json(const json& counts) {
  SearchCounts c;
  const bool valid = counts.is_array() && counts.size() == 5 && read_count(counts[0], c.hits) &&
                     read_count(counts[1], c.hits_left) && read_count(counts[2], c.tested) &&
                     read_count(counts[3], c.fermat_tests) && read_count(counts[4], c.fermat_passes);
  if (!valid) throw FoundJsonError("the counters are damaged (missing or invalid values)");
  if (!counts_add_up(c)) throw FoundJsonError("the counters are damaged (they do not add up)");
  return c;
}

