// The console's start number: read from a file or standard input (a start of any
// length does not fit on a command line), checked as a decimal number with a plain
// account of what is wrong, and shown shortened where it is long.
#pragma once

#include <string>

// The text of the file at `path` ("-": standard input) without its trailing
// newlines and blanks. Raises std::runtime_error naming the file and the reason
// when it cannot be read.
std::string read_start_file(const std::string& path);

// What keeps `text` from being a decimal number as the library reads it (blanks,
// an optional sign, one digit or more): "it is empty", "it holds only blanks",
// "a sign without digits", "unexpected 'x' at position 3" (positions count
// characters from 1). Empty when it is one.
std::string decimal_number_problem(const std::string& text);

// The text for a one-line message, control characters escaped ("\n"): itself when
// short, else its beginning and end around "…" and its length in characters:
// "1111111111…1111111110 (200000 characters)".
std::string shown_text(const std::string& text);
