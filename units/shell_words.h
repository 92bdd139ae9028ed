// The words of a plan line: quoted for a POSIX shell where a word needs it (a Slurm
// array's `eval`), and split back into words the same way by programs that read a
// line without a shell (the BOINC application).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// `word` as a shell reads it back: as it is when it holds only letters, digits and
// -_.,:/=+@, else in single quotes (a single quote within as '\'').
std::string shell_quoted(const std::string& word);

// A line that is not words as shell_quoted writes them: an unclosed quote.
class ShellWordsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The words of a line: separated by blanks, each a mix of bare characters,
// '...' (taken as it is) and \c (c itself); raises ShellWordsError.
std::vector<std::string> shell_words(const std::string& line);
