// Proofs on PARI/GP. PARI reports errors by longjmp: nothing with a destructor is
// made between pari_TRY and the end of its block, and C++ exceptions are thrown
// only after pari_ENDCATCH.
#include "verify/prime_proofs.h"

#include <pari/pari.h>

namespace {

// PARI's stack: what it starts with, and how far it may grow (virtual memory,
// taken as a proof needs it; a 1000-digit proof needs well under this).
constexpr size_t PARI_STACK_START = size_t{32} << 20;
constexpr size_t PARI_STACK_LIMIT = size_t{4} << 30;
// The primes PARI tabulates at start.
constexpr ulong PARI_PRIME_LIMIT = 500000;

bool has_certificate_shape(const GpValue& c) {
  if (!c.is_vector) return c.integer[0] != '-';
  if (c.items.empty()) return false;
  for (const GpValue& step : c.items) {
    if (!step.is_vector || step.items.size() != 5) return false;
    for (size_t i = 0; i < 4; ++i)
      if (step.items[i].is_vector) return false;
    const GpValue& point = step.items[4];
    if (!point.is_vector || point.items.size() != 2 || point.items[0].is_vector || point.items[1].is_vector)
      return false;
  }
  return true;
}

GEN integer_of(const std::string& text) {
  const bool negative = text[0] == '-';
  GEN v = strtoi(text.c_str() + (negative ? 1 : 0));
  return negative ? negi(v) : v;
}

GEN gen_of(const GpValue& value) {
  if (!value.is_vector) return integer_of(value.integer);
  GEN v = cgetg(static_cast<long>(value.items.size()) + 1, t_VEC);
  for (size_t i = 0; i < value.items.size(); ++i) gel(v, static_cast<long>(i) + 1) = gen_of(value.items[i]);
  return v;
}

// PARI's message for its last error.
std::string last_error() {
  char* text = pari_err2str(pari_err_last());
  std::string message = text;
  pari_free(text);
  return message;
}

bool is_resource_error(long code) { return code == e_STACK || code == e_MEM; }

}  // namespace

PariSession::PariSession() {
  pari_init_opts(PARI_STACK_START, PARI_PRIME_LIMIT, INIT_DFTm);
  paristack_setsize(PARI_STACK_START, PARI_STACK_LIMIT);
  DEBUGMEM = 0;  // no notes on the stack's growth
}

PariSession::~PariSession() { pari_close_opts(INIT_DFTm); }

int PariSession::threads() const { return static_cast<int>(mt_nbthreads()); }

std::optional<GpValue> prime_certificate(const std::string& q) {
  std::string text;
  std::string failure;
  const pari_sp av = avma;
  pari_CATCH(CATCH_ALL) { failure = last_error(); }
  pari_TRY {
    char* certificate = GENtostr(primecert(strtoi(q.c_str()), 0));
    text = certificate;
    pari_free(certificate);
  }
  pari_ENDCATCH
  set_avma(av);
  if (!failure.empty()) throw ProofError("PARI/GP's primecert failed: " + failure);
  if (text == "0") return std::nullopt;
  return read_gp_text(text);
}

bool certificate_proves(const GpValue& certificate, const std::string& q) {
  if (!has_certificate_shape(certificate)) return false;
  const GpValue& first = certificate.is_vector ? certificate.items[0].items[0] : certificate;
  volatile bool valid = false;  // set inside the jump's reach
  std::string failure;
  const pari_sp av = avma;
  pari_CATCH(CATCH_ALL) {
    // An error of the check itself (a division by zero, say) rejects the certificate.
    if (is_resource_error(err_get_num(pari_err_last()))) failure = last_error();
  }
  pari_TRY {
    valid = equalii(gen_of(first), strtoi(q.c_str())) && primecertisvalid(gen_of(certificate)) == 1;
  }
  pari_ENDCATCH
  set_avma(av);
  if (!failure.empty()) throw ProofError("PARI/GP's primecertisvalid failed: " + failure);
  return valid;
}
