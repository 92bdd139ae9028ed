// norvane-verify's run: every find of a results file checked against the rule and,
// when asked, its cofactors proved prime, with a line on each find and one on all.
#pragma once

#include <cstdio>
#include <string>

#include "verify/find_checks.h"

constexpr int VERIFY_HOLDS = 0;   // every find holds (and is proved, when asked)
constexpr int VERIFY_FAILS = 1;   // a find fails a check, or its certificates do not prove it
constexpr int VERIFY_ERROR = 2;   // bad input or an error: nothing could be said of some find

struct VerifyRequest {
  std::string results;  // the results file
  DivisorBounds divisors;
  bool prove = false;   // prove each cofactor prime, certificates beside the results
};

// Checks the finds of request.results: a line on each find and a closing line to
// `out`, errors as "<program>: <message>" to standard error. Returns the exit status.
int verify_results(const std::string& program, const VerifyRequest& request, std::FILE* out);
