// norvane-verify's run over the finds of a results file.
#include "verify/verification.h"

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <optional>

#include "verify/certificate_file.h"
#include "verify/prime_proofs.h"
#include "verify/results_reader.h"
#include "verify/table_primes.h"

namespace {

// A long number as messages show it: its first and last digits and its length.
std::string shown_number(const std::string& decimal) {
  constexpr size_t SHOWN = 10;
  // Up to 30 digits are shown whole; 31 digits become the first 10, an ellipsis, the last 10 and
  // "(31 digits)".
  if (decimal.size() <= 3 * SHOWN) return decimal;
  return decimal.substr(0, SHOWN) + "\u2026" + decimal.substr(decimal.size() - SHOWN) + " (" +
         std::to_string(decimal.size()) + " digits)";
}

bool file_exists(const std::string& path) {
  struct stat status {};
  // lstat does not follow links, so even a dangling symbolic link counts as a file here and
  // prove_find reads it instead of writing there.
  return lstat(path.c_str(), &status) == 0;
}

// What --prove says of a find that holds: its certificates made or checked, or why
// it is not proved (then `proved` is false).
std::string prove_find(const ClaimedFind& find, const std::string& path, bool& proved) {
  // Cleared first so that each early return, or an exception, leaves the find unproved.
  proved = false;
  // An existing file settles the outcome: it is checked but never replaced, even when it fails.
  if (file_exists(path)) {
    std::array<GpValue, 4> certificates;
    try {
      certificates = read_certificates(path, find);
    } catch (const CertificateFileError& e) {
      // Only this find is lost to an unreadable file; other exceptions pass up to verify_results
      // and end the run.
      return std::string("not proved: ") + e.what() + " (remove it to make it again)";
    }
    for (size_t i = 0; i < 4; ++i) {
      if (!certificate_proves(certificates[i], find.members[i].q))
        return "not proved: the certificate of " + std::string(MEMBER_NAMES[i]) + " in '" + path +
               "' does not prove q prime (remove it to make it again)";
    }
    proved = true;
    return "proved: the certificates in '" + path + "' check";
  }
  const auto started = std::chrono::steady_clock::now();
  std::array<GpValue, 4> certificates;
  for (size_t i = 0; i < 4; ++i) {
    std::optional<GpValue> certificate = prime_certificate(find.members[i].q);
    if (!certificate) return "not proved: q of " + std::string(MEMBER_NAMES[i]) + " is composite";
    // A new certificate must pass the same check as one read from a file before it is kept.
    if (!certificate_proves(*certificate, find.members[i].q))
      return "not proved: PARI/GP's certificate of q of " + std::string(MEMBER_NAMES[i]) + " does not check";
    certificates[i] = std::move(*certificate);
  }
  // Reached only when all four certificates check, so a find that fails part way leaves no file
  // behind.
  write_certificates(path, find, certificates);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char time[32];
  std::snprintf(time, sizeof time, "%.2f s", seconds);
  proved = true;
  return "proved: certificates made and checked in " + std::string(time) + ", saved in '" + path + "'";
}

}  // namespace

int verify_results(const std::string& program, const VerifyRequest& request, std::FILE* out) {
  auto error = [&](const std::string& message) {
    // Flushed first so that lines already printed come before the error when both streams go to
    // one place.
    std::fflush(out);
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
    return VERIFY_ERROR;
  };
  try {
    const std::vector<ClaimedFind> finds = read_results_file(request.results);
    std::optional<PariSession> pari;
    // The session starts only when proofs are asked for, and lasts until the try block ends, past
    // the last prove_find.
    if (request.prove) pari.emplace();
    // Built once, as it holds about 1.8 million primes, and shared by all the finds.
    const TablePrimes table;
    size_t failing = 0;   // finds that fail a check
    size_t unproved = 0;  // finds that hold but are not proved
    for (size_t k = 0; k < finds.size(); ++k) {
      const ClaimedFind& find = finds[k];
      // Counts from 1, as the number given to certificate_path does, so a message and its
      // certificate file refer to the same find.
      const std::string name = "find " + std::to_string(k + 1) + " (line " + std::to_string(find.line) +
                               ", n = " + shown_number(find.members[0].member) + ")";
      const std::vector<FailedCheck> failed = check_find(find, table, request.divisors);
      for (const FailedCheck& check : failed)
        std::fprintf(out, "%s: %s: %s\n", name.c_str(), MEMBER_NAMES[check.member], check.condition.c_str());
      if (!failed.empty()) {
        // Counted once however many checks fail, and the proof is skipped, so no find is in both
        // counts and their sum is a number of finds. With 2 failing and 1 unproved, the summary
        // ends "2 fail, 1 not proved".
        ++failing;
        continue;
      }
      std::string verdict = "holds";
      if (request.prove) {
        bool proved = false;
        verdict += "; " + prove_find(find, certificate_path(request.results, static_cast<int64_t>(k + 1)), proved);
        if (!proved) ++unproved;
      }
      std::fprintf(out, "%s: %s\n", name.c_str(), verdict.c_str());
      // Shows each verdict before the next find's proof, which may take long, begins.
      std::fflush(out);
    }
    std::string summary = std::to_string(finds.size()) + (finds.size() == 1 ? " find: " : " finds: ");
    if (finds.empty()) {
      summary += "none to check";
    } else if (failing + unproved == 0) {
      summary += request.prove ? "all hold and are proved" : "all hold";
    } else {
      if (failing > 0) summary += std::to_string(failing) + (failing == 1 ? " fails" : " fail");
      if (failing > 0 && unproved > 0) summary += ", ";
      if (unproved > 0) summary += std::to_string(unproved) + " not proved";
    }
    std::fprintf(out, "%s: %s\n", request.results.c_str(), summary.c_str());
    std::fflush(out);
    // A results file without finds also gives VERIFY_HOLDS, as both counts stay 0.
    return failing + unproved == 0 ? VERIFY_HOLDS : VERIFY_FAILS;
  } catch (const std::exception& e) {  // the file, PARI, the library's memory
    // Verdicts already printed stand, but no closing summary follows them.
    return error(e.what());
  }
}
