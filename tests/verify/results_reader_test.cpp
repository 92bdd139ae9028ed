// Reading a results file: the window's lines (also with its CR LF), JSON lines and
// both in one file; everything else refused, naming the line.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/known_quadruplets.h"
#include "verify/results_reader.h"

namespace {

// Feeds texts held in memory to read_results and checks the finds it returns or the start of the
// error it throws. The accepted texts combine one known quadruplet, as eight text lines or as
// JSON_FIND, with the lines a search writes around it. The refused ones are mostly made from the
// same quadruplet with one part replaced or left out, so that each error has a single cause.
std::string joined_lines(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::vector<ClaimedFind> read_text(const std::string& text) {
  std::istringstream in(text);
  return read_results(in);
}

// The members carry only f and q, so the reader has to work out the member values itself: the last
// one is n + 8 = 1000005719 = 31 * 32258249.
const char* const JSON_FIND =
    R"({"n":"1000005711","members":[{"f":3,"q":"333335237"},{"f":7,"q":"142857959"},)"
    R"({"f":3,"q":"333335239"},{"f":31,"q":"32258249"}],"window":0,"bpsw":true,"seconds":0.5})";

}  // namespace

TEST(ResultsReader, ReadsTheLinesTheSearchWrites) {
  const std::string text_find = joined_lines(known_quadruplet("first-above-1e9"));
  const std::string run_end = "Zeit: 0,5 s \n----------\n";
  struct Case {
    const char* name;
    std::string text;
    std::vector<int64_t> lines;  // where each find starts
  };
  const std::vector<Case> cases = {
      {"nothing", "", {}},
      {"a text run", text_find + "\n" + text_find + run_end, {1, 10}},
      {"the window's line breaks", joined_lines(known_quadruplet("first-above-1e9"), "\r\n") + run_end, {1}},
      {"JSON lines", std::string(JSON_FIND) + "\n" + R"({"end":"found","found":1,"windows":1})" + "\n", {1}},
      {"runs of both appended", text_find + run_end + JSON_FIND + "\n", {1, 11}},
  };
  for (const Case& c : cases) {
    const std::vector<ClaimedFind> finds = read_text(c.text);
    // The sizes must agree before the loop, which indexes c.lines by the number of finds read.
    ASSERT_EQ(finds.size(), c.lines.size()) << c.name;
    for (size_t k = 0; k < finds.size(); ++k) {
      EXPECT_EQ(finds[k].line, c.lines[k]) << c.name;
      EXPECT_EQ(finds[k].members[3].member, "1000005719") << c.name;
      EXPECT_EQ(finds[k].members[3].f, "31") << c.name;
      EXPECT_EQ(finds[k].members[3].q, "32258249") << c.name;
    }
  }
}

TEST(ResultsReader, RefusesWhatTheSearchDoesNotWrite) {
  const std::vector<std::string> lines = known_quadruplet("first-above-1e9");
  auto but = [&](size_t index, const std::string& line) {
    std::vector<std::string> changed = lines;
    changed[index] = line;
    return joined_lines(changed);
  };
  auto json_with = [](const std::string& from, const std::string& to) {
    std::string text = JSON_FIND;
    // Replaces the first occurrence only. The text in `from` must occur in JSON_FIND exactly as
    // written there, otherwise replace throws std::out_of_range and the test fails before it reads
    // anything.
    text.replace(text.find(from), from.size(), to);
    return text + "\n";
  };
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  // A find that ends too early is reported at the line where it starts, a wrong line inside a find
  // at its own number.
  const std::vector<Case> cases = {
      {"three members", joined_lines({lines.begin(), lines.begin() + 6}),
       "line 1: the find starting here has 3 of its 4 members"},
      {"a member without factors", joined_lines({lines.begin(), lines.begin() + 3}) + "----------\n",
       "line 4: '----------' is not the line"},
      {"factors without the dot", but(3, "  = 7 * 142857959"), "line 4: '  = 7 * 142857959' is not the line"},
      {"a letter in q", but(1, "  = 3 \u00B7 3333352a7"), "line 2:"},
      {"a stray line", "hello\n", "line 1: 'hello' is neither a find nor a line the search writes"},
      {"a stray factor line", "  = 3 \u00B7 5\n", "line 1: '  = 3 \u00B7 5' is neither"},
      {"a sign", "-1000005711\n", "line 1: '-1000005711' is neither"},
      {"broken JSON", "{\"n\":\n", "line 1: not a JSON object"},
      {"another object", "{\"x\":1}\n", "line 1: a JSON object that is neither a find nor a closing object"},
      {"three JSON members", json_with(R"(,{"f":31,"q":"32258249"})", ""), "line 1: \"members\" is not a list of four"},
      {"a negative f", json_with(R"("f":7)", R"("f":-7)"), "line 1: \"members\" of n+2: f is not a whole number"},
      {"q as a number", json_with(R"("q":"142857959")", R"("q":142857959)"),
       "line 1: \"members\" of n+2: q is not a decimal number"},
      {"n with a sign", json_with(R"("n":"1000005711")", R"("n":"+1000005711")"), "line 1: \"n\" is not a decimal"},
  };
  for (const Case& c : cases) {
    try {
      read_text(c.text);
      ADD_FAILURE() << c.name << ": read";
    } catch (const ResultsError& e) {
      EXPECT_EQ(std::string(e.what()).find(c.error), 0u) << c.name << ": " << e.what();
    }
  }
}
