// Quoting words for a POSIX shell, and splitting such a line again.
#include "units/shell_words.h"

#include <algorithm>

namespace {

// A character outside this set makes shell_quoted put the whole word in quotes.
bool is_plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-_.,:/=+@").find(c) != std::string_view::npos;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string shell_quoted(const std::string& word) {
  // all_of holds for an empty word, which bare would vanish from the line, so it is written as ''.
  if (!word.empty() && std::all_of(word.begin(), word.end(), is_plain)) return word;
  std::string quoted = "'";
  // A single quote cannot stand within single quotes: the text is closed, an escaped quote added,
  // and reopened, so it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::vector<std::string> shell_words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) return words;
    std::string word;
    // Pieces that touch form one word: 'it'\''s' is read as it, then a quote, then s.
    while (i < line.size() && !is_blank(line[i])) {
      if (line[i] == '\'') {
        const size_t close = line.find('\'', i + 1);
        if (close == std::string::npos) throw ShellWordsError("a quote is not closed");
        word += line.substr(i + 1, close - i - 1);
        i = close + 1;
      } else if (line[i] == '\\' && i + 1 < line.size()) {
        word += line[i + 1];
        i += 2;
      } else {
        word += line[i++];
      }
    }
    words.push_back(word);
  }
}
