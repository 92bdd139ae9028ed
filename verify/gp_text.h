// GP's text of integers and nested vectors of them ("[[1, -2], 3]"), the form in
// which primality certificates are kept: read strictly, without evaluating anything,
// so that a certificate file from anyone is safe to read.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// An integer (decimal, with an optional "-") or a vector of values.
struct GpValue {
  bool is_vector = false;
  std::string integer;         // the integer's text, for !is_vector
  std::vector<GpValue> items;  // the vector's items, for is_vector
};

// A text that is not such a value: the message says where and why.
class GpTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Vectors nest at most this deep: a file of certificates needs four levels.
constexpr int GP_TEXT_MAX_DEPTH = 8;

// The value of `text`: one integer or vector, with blanks and line breaks between
// tokens and comments ("\\" to the end of the line, as in GP). Anything else raises
// GpTextError.
GpValue read_gp_text(const std::string& text);
// The GP text of a value, items separated by ", ".
std::string gp_text(const GpValue& value);
