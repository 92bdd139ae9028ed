// The inputs of a console run, read and checked before it starts, with the option
// named in every note and error: the start (a decimal number; a short one
// replaced as the window replaces it), the divisors (a note wherever what was typed
// is not what is searched; a range that can never supply a quadruplet refused), and
// the worker threads against the machine's cores and memory (the deep sieve's
// budget lowered to the memory left).
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "cli/options.h"
#include "mp/mp_number.h"
#include "search/divisor_range.h"
#include "search/run_request.h"

// An input the run refuses: the message names the option and says why.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RunInputs {
  std::string start;  // the start text the search reads
  mp_number origin;   // the origin of its first window
  DivisorRange divisors;
  SieveDepth sieve;   // the deep sieve's setting, its budget within the memory left
};

// Reads the inputs of `options`, telling `note` each change from what was typed.
// With threads_here, the worker threads run in this process and are checked against
// this machine. Throws InputError.
RunInputs read_run_inputs(const Options& options, bool threads_here, const std::function<void(const std::string&)>& note);

// The request of a run with these arguments and their checked inputs, from its
// first window on one thread; the caller sets where a continued run goes on and
// how its windows are searched.
RunRequest run_request_for(const RunArguments& arguments, const RunInputs& inputs);
