// Writing and reading the certificate file of a find.
#include "verify/certificate_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "files/atomic_file.h"

// Turns the four certificates of a find into one GP vector on disk and back. Writing builds the
// whole text in memory and hands it to the atomic writer; reading parses the file, checks its
// shape and compares each q with the find's own before giving out a certificate. Failures to
// write, open or parse, and a wrong shape or q, leave as CertificateFileError, so callers need not
// know the lower layers' errors.
std::string certificate_path(const std::string& results_path, int64_t number) {
  return results_path + ".find-" + std::to_string(number) + ".primecert";
}

void write_certificates(const std::string& path, const ClaimedFind& find, const std::array<GpValue, 4>& certificates) {
  // Each escaped pair at a line's start becomes two backslashes in the file, a GP comment, so
  // read_certificates skips these lines.
  std::string text =
      "\\\\ Primality certificates of the cofactors q of the quadruplet at\n"
      "\\\\ n = " + find.members[0].member + ",\n"
      "\\\\ made by PARI/GP's elliptic-curve primality proving (primecert): for n, n+2,\n"
      "\\\\ n+6 and n+8 in turn, [q, certificate]. A certificate proves q prime when its\n"
      "\\\\ first N is q and PARI/GP's primecertisvalid(certificate) is 1; norvane-verify\n"
      "\\\\ --prove checks exactly that.\n"
      "[";
  for (size_t i = 0; i < 4; ++i)
    text += std::string(i ? ",\n " : "") + "[" + find.members[i].q + ", " + gp_text(certificates[i]) + "]";
  text += "]\n";
  try {
    write_file_atomically(path, text, "the certificates");
  } catch (const AtomicWriteError& e) {
    throw CertificateFileError(e.what());
  }
}

std::array<GpValue, 4> read_certificates(const std::string& path, const ClaimedFind& find) {
  struct stat status {};
  // A failed stat passes on purpose: the open below then reports the reason from errno.
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
    throw CertificateFileError("'" + path + "' is not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CertificateFileError("cannot read '" + path + "': " + std::strerror(errno));
  std::stringstream text;
  text << in.rdbuf();
  GpValue file;
  try {
    file = read_gp_text(text.str());
  } catch (const GpTextError& e) {
    throw CertificateFileError("'" + path + "' is not a file of certificates: " + e.what());
  }
  if (!file.is_vector || file.items.size() != 4)
    throw CertificateFileError("'" + path + "' is not a file of four certificates");
  std::array<GpValue, 4> certificates;
  for (size_t i = 0; i < 4; ++i) {
    GpValue& entry = file.items[i];
    // The last test keeps the next comparison meaningful, since a vector's integer text is empty.
    if (!entry.is_vector || entry.items.size() != 2 || entry.items[0].is_vector)
      throw CertificateFileError("'" + path + "' is not a file of [q, certificate] pairs");
    // Compared as text, so "013" would not match "13".
    if (entry.items[0].integer != find.members[i].q)
      throw CertificateFileError("'" + path + "' holds the certificates of other cofactors: its q of " +
                                 MEMBER_NAMES[i] + " is not this find's");
    certificates[i] = std::move(entry.items[1]);
  }
  return certificates;
}
