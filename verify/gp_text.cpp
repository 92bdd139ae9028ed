// Reading and writing GP's text of integers and vectors of them.
#include "verify/gp_text.h"

#include <cctype>

namespace {

// Parses GP text by recursive descent, and gp_text writes it back. A single position moves forward
// only: value() takes one integer or vector, calling itself for each item, and read_gp_text then
// calls expect_end() so that trailing text is refused. Integers stay as text, so their length
// meets no numeric limit. The reader holds a reference, so the text must outlive it.
class GpReader {
 public:
  explicit GpReader(const std::string& text) : text_(text) {}

  GpValue value(int depth) {
    skip_blanks();
    if (at_end()) throw error("a value is missing");
    GpValue v;
    if (text_[pos_] == '[') {
      // Depth starts at 0, so eight nested vectors pass and the ninth raises. This bounds the
      // recursion whatever the input.
      if (depth >= GP_TEXT_MAX_DEPTH) throw error("vectors nest too deep");
      ++pos_;
      v.is_vector = true;
      skip_blanks();
      // An empty vector is accepted only here; after a comma value() demands an item, so "[1,]"
      // raises.
      if (!at_end() && text_[pos_] == ']') {
        ++pos_;
        return v;
      }
      for (;;) {
        v.items.push_back(value(depth + 1));
        skip_blanks();
        if (at_end()) throw error("the vector is not closed");
        const char c = text_[pos_++];
        if (c == ']') return v;
        if (c != ',') throw error("',' or ']' expected");
      }
    }
    const size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    const size_t digits = pos_;
    while (!at_end() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    // Catches a lone "-" as well, since digits is taken after the sign.
    if (pos_ == digits) throw error("an integer or '[' expected");
    v.integer = text_.substr(start, pos_ - start);
    return v;
  }

  void expect_end() {
    skip_blanks();
    if (!at_end()) throw error("text after the value");
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }

  // Blanks, line breaks and comments ("\\" to the end of the line, as in GP).
  void skip_blanks() {
    while (!at_end()) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++pos_;
      } else if (c == '\\' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\\') {
        const size_t end = text_.find('\n', pos_);
        pos_ = end == std::string::npos ? text_.size() : end + 1;
      } else {
        return;
      }
    }
  }

  GpTextError error(const std::string& what) const {
    return GpTextError(what + " at character " + std::to_string(pos_ + 1));
  }

  const std::string& text_;
  size_t pos_ = 0;
};

}  // namespace

GpValue read_gp_text(const std::string& text) {
  GpReader reader(text);
  GpValue v = reader.value(0);
  reader.expect_end();
  return v;
}

std::string gp_text(const GpValue& value) {
  if (!value.is_vector) return value.integer;
  std::string text = "[";
  for (size_t i = 0; i < value.items.size(); ++i) text += (i ? ", " : "") + gp_text(value.items[i]);
  return text + "]";
}
