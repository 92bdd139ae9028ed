// Proofs where PARI/GP was not found when the program was built.
#include "verify/prime_proofs.h"

namespace {
ProofError unavailable() {
  return ProofError("this program was built without PARI/GP (Debian's libpari-dev), which makes the proofs");
}
}  // namespace

PariSession::PariSession() { throw unavailable(); }
PariSession::~PariSession() = default;
int PariSession::threads() const { return 0; }
std::optional<GpValue> prime_certificate(const std::string&) { throw unavailable(); }
bool certificate_proves(const GpValue&, const std::string&) { throw unavailable(); }
