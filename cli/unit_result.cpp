// A work unit's result: its JSON document, written atomically and read with every
// check.
#include "cli/unit_result.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cli/unit_digest.h"
#include "files/atomic_file.h"
#include "mp/mp_base.h"
#include "mp/mp_number.h"
#include "numth/mp_numth.h"
#include "search/search_limits.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

const char* const FORMAT_NAME = "norvane-unit-result";
// The order must match the fields in counter(), which pairs name and field by index; a mismatch
// would store counts under the wrong names.
const char* const COUNTER_NAMES[5] = {"hits", "hits_left", "tested", "fermat_tests", "fermat_passes"};

[[noreturn]] void damaged(const std::string& why) { throw UnitResultError(why); }

int64_t* counter(SearchCounts& c, size_t i) {
  int64_t* const fields[5] = {&c.hits, &c.hits_left, &c.tested, &c.fermat_tests, &c.fermat_passes};
  return fields[i];
}

// Taken by value because counter() hands out pointers that are not const.
ordered_json counts_json(SearchCounts c) {
  ordered_json object = ordered_json::object();
  for (size_t i = 0; i < 5; ++i) object[COUNTER_NAMES[i]] = *counter(c, i);
  return object;
}

// The five counters, each from 0 to `limit`, and as a search counts them: no more
// hits left than hits, tested than left, passes than tests, and one to four tests a
// tested hit.
SearchCounts counts_from_json(const json& object, int64_t limit, const std::string& what) {
  SearchCounts c;
  if (!object.is_object()) damaged(what + " is not an object of counters");
  for (size_t i = 0; i < 5; ++i) {
    const char* name = COUNTER_NAMES[i];
    // Both signed and unsigned JSON integers pass is_number_integer. An unsigned one is compared
    // as uint64_t, since a value above INT64_MAX read as int64_t could turn negative and miss the
    // upper limit.
    if (!object.contains(name) || !object[name].is_number_integer() ||
        (object[name].is_number_unsigned() ? object[name].get<uint64_t>() > static_cast<uint64_t>(limit)
                                           : object[name].get<int64_t>() < 0 || object[name].get<int64_t>() > limit))
      damaged(what + ": " + name + " is missing or out of range");
    *counter(c, i) = object[name].get<int64_t>();
  }
  // These relations hold for sums over windows as well as for a single window. With tested = 3,
  // for example, fermat_tests must lie from 3 to 12.
  if (c.hits_left > c.hits || c.tested > c.hits_left || c.fermat_passes > c.fermat_tests || c.tested > c.fermat_tests ||
      c.fermat_tests > 4 * c.tested)
    damaged(what + ": counters that no search counts");
  return c;
}

// The order is partial: when one counter is larger and another smaller, neither side covers the
// other. Equal counts cover each other.
bool covers(const SearchCounts& a, const SearchCounts& b) {  // a >= b, counter by counter
  return a.hits >= b.hits && a.hits_left >= b.hits_left && a.tested >= b.tested && a.fermat_tests >= b.fermat_tests &&
         a.fermat_passes >= b.fermat_passes;
}

double seconds_from_json(const json& value, const std::string& what) {
  if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0)
    damaged(what + " is not a number of seconds");
  return value.get<double>();
}

// A positive decimal number as the library writes it: digits, no leading zero.
bool is_decimal(const std::string& text) {
  // "0" is refused along with leading zeros. Each number then has one spelling, which lets
  // unit_finds_from_json compare numbers as strings.
  return !text.empty() && text[0] != '0' &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A prime the small-factor search can give: from 3 to 32767.
bool is_small_divisor(uint64_t f) {
  // The range comes first so that the casts below cannot change f.
  if (f < 3 || f > static_cast<uint64_t>(LARGEST_SMALL_DIVISOR)) return false;
  const mp_number number(static_cast<int32_t>(f));
  uint32_t least = 0;
  mp_small_factor(number, 2, static_cast<uint32_t>(f), least);
  // A number above 1 is prime exactly when its least factor is itself: 15 has the least factor 3
  // and is refused, 17 has 17 and passes.
  return least == f;
}

// The most a unit of `windows` windows can count: four Fermat tests at each candidate.
int64_t counter_limit(int64_t windows) { return 4 * int64_t{SCAN_STEPS} * windows; }

// Checks the shape of the object first, then each value, so that the get calls below meet the
// types they expect. The finds are taken one by one here; their order among each other is left to
// unit_finds_from_json.
UnitFind find_from_json(const json& object, const RunArguments& arguments, const std::string& what) {
  if (!object.is_object() || !object.contains("n") || !object["n"].is_string() || !object.contains("members") ||
      !object["members"].is_array() || object["members"].size() != 4 || !object.contains("window") ||
      !object["window"].is_number_integer() || !object.contains("work") || !object.contains("seconds"))
    damaged(what + " lacks n, four members, its window, its work or its seconds");
  UnitFind find;
  FoundQuadruplet& q = find.quadruplet;
  const std::string n = object["n"].get<std::string>();
  if (!is_decimal(n) || n.back() != '1') damaged(what + ": n is not a candidate in decimal");
  // JSON's reader keeps every whole number from 0 on as unsigned; a signed one is below 0.
  const json& window = object["window"];
  // The unit's windows are half-open: unit_first is allowed, unit_end() is not. Requiring an
  // unsigned number first rules out negative windows, which would otherwise become huge in the
  // uint64_t comparison.
  if (!window.is_number_unsigned() || window.get<uint64_t>() < static_cast<uint64_t>(arguments.unit_first) ||
      window.get<uint64_t>() >= static_cast<uint64_t>(arguments.unit_end()))
    damaged(what + ": its window lies outside the unit");
  q.window = window.get<int64_t>();
  mp_number first, member, product;
  // A damaged() call inside this block is not caught below: it throws UnitResultError, which is no
  // MPXError. Only the library's own failures are reworded.
  try {
    mp_read_decimal(first, n);
    for (size_t i = 0; i < 4; ++i) {
      const json& m = object["members"][i];
      const std::string name = what + ", member " + std::to_string(i + 1);
      if (!m.is_object() || !m.contains("f") || !m["f"].is_number_unsigned() || !m.contains("q") || !m["q"].is_string())
        damaged(name + " lacks f or q");
      FoundMember& found = q.members[i];
      const uint64_t f = m["f"].get<uint64_t>();
      // f is checked as a 64-bit value before it is narrowed; otherwise 2^32 + 3 would be stored
      // as 3 and pass.
      if (!is_small_divisor(f)) damaged(name + ": f is not a prime from 3 to " + std::to_string(LARGEST_SMALL_DIVISOR));
      found.f = static_cast<uint32_t>(f);
      found.cofactor = m["q"].get<std::string>();
      if (!is_decimal(found.cofactor)) damaged(name + ": q is not a decimal number");
      // Each member is computed as n plus its step, never read from the document, and f * q must
      // give exactly that number. This proves the factorization but not that q is prime.
      mp_add_d(first, static_cast<mp_digit>(MEMBER_STEPS[i]), member);
      mp_read_decimal(product, found.cofactor);
      mp_mul_d(product, found.f, product);
      if (mp_cmp(member, product) != 0) damaged(name + ": f * q is not n+" + std::to_string(MEMBER_STEPS[i]));
      // The text is made from the computed number, so members[0].member equals n and the other
      // three follow from it.
      mp_decimal(member, found.member);
    }
  } catch (const MPXError&) {
    damaged(what + ": a number beyond the library's");
  }
  // The limit is that of the whole unit, because a find's work counts from the unit's first window
  // and not from the find's own.
  find.work = counts_from_json(object["work"], counter_limit(arguments.unit_windows), what + "'s work");
  find.seconds = seconds_from_json(object["seconds"], what + "'s seconds");
  return find;
}

std::string read_file(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) damaged("cannot read '" + path + "': " + std::strerror(errno));
  // Checked before opening, since opening a FIFO for reading would wait for a writer. stat follows
  // symbolic links, so a link to a regular file is accepted.
  if (!S_ISREG(status.st_mode)) damaged("'" + path + "' is not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) damaged("cannot read '" + path + "': " + std::strerror(errno));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ordered_json unit_finds_json(const std::vector<UnitFind>& finds) {
  ordered_json list = ordered_json::array();
  for (const UnitFind& find : finds) {
    ordered_json members = ordered_json::array();
    for (const FoundMember& m : find.quadruplet.members) members.push_back({{"f", m.f}, {"q", m.cofactor}});
    // Only the first member is written, as n; find_from_json computes the others from it. Their f
    // and q are kept because they cannot be had by adding a step.
    list.push_back({{"n", find.quadruplet.members[0].member},
                    {"members", members},
                    {"window", find.quadruplet.window},
                    {"work", counts_json(find.work)},
                    {"seconds", find.seconds}});
  }
  return list;
}

// Reads the finds in order and holds each against the one before it. As work and seconds run from
// the start of the unit, neither may fall from one find to the next.
std::vector<UnitFind> unit_finds_from_json(const json& list, const RunArguments& arguments) {
  if (!list.is_array()) damaged("the finds are not a list");
  std::vector<UnitFind> finds;
  for (size_t k = 0; k < list.size(); ++k) {
    const std::string what = "find " + std::to_string(k + 1);
    UnitFind find = find_from_json(list[k], arguments, what);
    if (!finds.empty()) {
      const UnitFind& last = finds.back();
      const std::string& a = last.quadruplet.members[0].member;
      const std::string& b = find.quadruplet.members[0].member;
      // Without leading zeros the shorter number is the smaller, and equal lengths compare digit
      // by digit: "991" comes before "1001", though a plain string comparison says otherwise.
      // Equal numbers are not ascending, so a duplicate find is refused, while two finds may share
      // a window.
      const bool ascending = a.size() != b.size() ? a.size() < b.size() : a < b;
      if (!ascending || find.quadruplet.window < last.quadruplet.window || !covers(find.work, last.work) ||
          find.seconds < last.seconds)
        damaged(what + " does not follow the find before it");
    }
    finds.push_back(std::move(find));
  }
  return finds;
}

ordered_json unit_result_json(const UnitResult& r) {
  return {{"format", FORMAT_NAME},
          {"version", UNIT_RESULT_VERSION},
          {"arguments", ordered_json(arguments_to_json(r.arguments))},
          {"sieve_depth", r.sieve_depth},
          {"finds", unit_finds_json(r.finds)},
          {"work", counts_json(r.work)},
          {"seconds", r.seconds},
          {"digest", r.digest}};
}

// Format and version are settled before any other key is looked at, so a document of another
// version is reported as such and not as one with missing parts. The arguments come next because
// the depth, the finds and the counters are all checked against them.
UnitResult unit_result_from_json(const json& document) {
  if (!document.is_object() || !document.contains("format") || document["format"] != FORMAT_NAME)
    damaged("not a norvane unit result");
  if (!document.contains("version") || document["version"] != UNIT_RESULT_VERSION)
    damaged("a unit result of format version " +
            (document.contains("version") ? document["version"].dump() : std::string("(none)")) +
            "; this program reads version " + std::to_string(UNIT_RESULT_VERSION));
  // The reads below use operator[] on a const document, which must not be given a missing key;
  // this loop makes sure that each one exists.
  for (const char* key : {"arguments", "sieve_depth", "finds", "work", "seconds", "digest"})
    if (!document.contains(key)) damaged(std::string("the unit result lacks \"") + key + "\"");
  UnitResult r;
  try {
    r.arguments = arguments_from_json(document["arguments"]);
  } catch (const ArgumentError& e) {
    damaged(std::string("its arguments are damaged (") + e.what() + ")");
  }
  const RunArguments& a = r.arguments;
  if (!a.is_unit()) damaged("its arguments are not those of a unit (no windows)");
  if (a.sieve.mode == SieveDepth::Mode::automatic) damaged("its arguments have no fixed depth");
  const json& depth = document["sieve_depth"];
  // A zero held as a signed integer is accepted too; a parsed document holds it as unsigned, but
  // one built in memory may not.
  if (!depth.is_number_unsigned() && !(depth.is_number_integer() && depth.get<int64_t>() == 0))
    damaged("its sieve depth is not a whole number");
  r.sieve_depth = depth.get<uint64_t>();
  // Depth 0 goes with any mode that gets this far. Any other depth needs the fixed mode and must
  // lie above LARGEST_TABLE_PRIME and at most at the depth asked for.
  const bool depth_possible = r.sieve_depth == 0 || (a.sieve.mode == SieveDepth::Mode::fixed &&
                                                     r.sieve_depth > static_cast<uint64_t>(LARGEST_TABLE_PRIME) &&
                                                     r.sieve_depth <= a.sieve.depth);
  if (!depth_possible) damaged("its sieve depth is not one its arguments allow");
  r.finds = unit_finds_from_json(document["finds"], a);
  r.work = counts_from_json(document["work"], counter_limit(a.unit_windows), "its work");
  r.seconds = seconds_from_json(document["seconds"], "its seconds");
  // The unit's work runs on past its last find, so its totals must be at least that find's.
  // Together with the checks between finds, this bounds every find by the unit's totals.
  if (!r.finds.empty() && (!covers(r.work, r.finds.back().work) || r.seconds < r.finds.back().seconds))
    damaged("its last find does not lie within its work");
  UnitDigest digest;
  // Reading the text into a UnitDigest checks its length and digits. It says nothing about whether
  // the tests were made; that takes a comparison with another host's digest.
  if (!document["digest"].is_string() || !digest.read_hex(document["digest"].get<std::string>()))
    damaged("its digest is not 64 hexadecimal digits");
  r.digest = digest.hex_text();
  return r;
}

void write_unit_result(const std::string& path, const UnitResult& result) {
  try {
    // The write error is turned into UnitResultError so that callers have a single type to catch.
    write_file_atomically(path, unit_result_json(result).dump() + "\n", "the unit result");
  } catch (const AtomicWriteError& e) {
    throw UnitResultError(e.what());
  }
}

UnitResult read_unit_result(const std::string& path) {
  // Kept outside the try blocks because read_file's messages already name the path; the last block
  // adds it to those of unit_result_from_json, which knows no file.
  const std::string text = read_file(path);
  json document;
  try {
    document = json::parse(text);
  } catch (const json::exception&) {
    damaged("'" + path + "' is not a unit result (not JSON, or cut short)");
  }
  try {
    return unit_result_from_json(document);
  } catch (const UnitResultError& e) {
    damaged("'" + path + "': " + e.what());
  }
}
