// The file of a find's primality certificates, beside its results file: one GP
// vector with [q, certificate] for each member n, n+2, n+6, n+8, under comment
// lines that say what it holds and how to check it. Written atomically; read
// strictly, without evaluating anything (gp_text.h).
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "verify/claimed_find.h"
#include "verify/gp_text.h"

// A certificate file that cannot be read, or one for other cofactors.
class CertificateFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "<results>.find-<number>.primecert": the file of the number-th find (from 1) of
// the results file `results_path`.
std::string certificate_path(const std::string& results_path, int64_t number);

// Writes the certificates of the four cofactors of `find` to `path`.
void write_certificates(const std::string& path, const ClaimedFind& find, const std::array<GpValue, 4>& certificates);

// The certificates in `path`, which must name the four cofactors of `find` in
// order; they are not checked here (prime_proofs.h does that).
std::array<GpValue, 4> read_certificates(const std::string& path, const ClaimedFind& find);
