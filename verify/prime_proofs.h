// Proofs that a number is prime, by PARI/GP's elliptic-curve primality proving: a
// certificate made (primecert) and a certificate checked (primecertisvalid).
// Built on PARI when it is found; otherwise every proof raises ProofError saying so.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "verify/gp_text.h"

// PARI could not finish a proof or a check (its memory, say), or is not built in.
class ProofError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The PARI library, started on construction (without its signal handlers: Ctrl-C
// ends the program as usual) and closed on destruction. One at a time in a process,
// on the thread that makes the proofs. Its stack grows as a proof needs it; a proof
// runs on as many threads as the machine has cores (PARI's own thread engine).
class PariSession {
 public:
  PariSession();
  ~PariSession();
  // The threads a proof runs on.
  int threads() const;
  PariSession(const PariSession&) = delete;
  PariSession& operator=(const PariSession&) = delete;
};

// The certificate of q (a decimal number) as PARI makes it: q itself below 2^64 (the
// Baillie-PSW test is a proof there), otherwise a vector of steps [N, t, s, a4,
// [x, y]] from N = q down. Nothing when q is not prime.
std::optional<GpValue> prime_certificate(const std::string& q);

// Whether `certificate` proves q prime: it has the shape above, its first N is q,
// and PARI's check holds. A value that PARI's check rejects, with an error or
// without, proves nothing; only PARI's own failures raise ProofError.
bool certificate_proves(const GpValue& certificate, const std::string& q);
