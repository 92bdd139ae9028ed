// The console's start number: read from a file, checked, shown.
#include "cli/start_number.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "texts/start_text.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The character that starts at byte `at`, as a message shows it: itself when
// printable, else its escape or code.
std::string character_shown(const std::string& text, size_t at) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, pass the `c <
  // 0x20` test below and be escaped as control characters.
  const unsigned char c = static_cast<unsigned char>(text[at]);
  if (c == '\t') return "\\t";
  if (c == '\n') return "\\n";
  if (c == '\r') return "\\r";
  char code[8];
  if (c < 0x20 || c == 0x7F) {
    std::snprintf(code, sizeof code, "\\x%02X", c);
    return code;
  }
  // Continuation bytes have the form 10xxxxxx, hence the mask: for "é" (C3 A9) end moves from at +
  // 1 to at + 2, and both bytes are returned together.
  size_t end = at + 1;  // a UTF-8 character with its continuation bytes
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return text.substr(at, end - at);
}

}  // namespace

std::string read_start_file(const std::string& path) {
  const bool standard_input = path == "-";
  const std::string name = standard_input ? "standard input" : "'" + path + "'";
  const int fd = standard_input ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot read " + name + ": " + std::strerror(errno));
  std::string start;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // errno is saved first because close may overwrite it. n == 0 is the end of the input, not
      // an error.
      const int error = n < 0 ? errno : 0;
      if (!standard_input) close(fd);
      if (error != 0) throw std::runtime_error("cannot read " + name + ": " + std::strerror(error));
      break;
    }
    start.append(buffer, static_cast<size_t>(n));
  }
  while (!start.empty() && (is_blank(start.back()) || start.back() == '\n' || start.back() == '\r')) start.pop_back();
  return start;
}

std::string decimal_number_problem(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  if (text.empty()) return "it is empty";
  if (i == text.size()) return "it holds only blanks";
  // The check for blanks above leaves i on a character, so text[i] is within the text here.
  if (text[i] == '+' || text[i] == '-') ++i;
  const size_t digits = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  // Ending with i == digits means that nothing followed the sign. For "12x4" the scan stops at i =
  // 2 and the message below names 'x' at position 3; a blank after the digits is refused the same
  // way.
  if (i == text.size()) return i == digits ? "a sign without digits" : "";
  return "unexpected '" + character_shown(text, i) + "' at position " +
         std::to_string(character_count(text.substr(0, i)) + 1);
}

std::string shown_text(const std::string& text) {
  constexpr size_t HEAD = 10, TAIL = 10;
  const auto escaped = [&](size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      // Control characters are single bytes, so they can be escaped one at a time; the bytes of a
      // longer character are copied unchanged.
      out += c < 0x20 || c == 0x7F ? character_shown(text, i) : std::string(1, text[i]);
    }
    return out;
  };
  // The limit is 40 bytes: a text of 40 is shown whole, one of 41 is cut to its first and last 10.
  if (text.size() <= HEAD + TAIL + 20) return escaped(0, text.size());
  return escaped(0, HEAD) + "\u2026" + escaped(text.size() - TAIL, text.size()) + " (" +
         std::to_string(character_count(text)) + " characters)";
}
