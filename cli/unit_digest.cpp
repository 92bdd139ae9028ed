// A work unit's digest: SHA-256 chained window by window over its Fermat tests.
#include "cli/unit_digest.h"

#include <openssl/evp.h>

#include <stdexcept>
#include <vector>

namespace {

// Shifting instead of copying memory makes the bytes the same on every host: 0x0102 in 4 bytes
// gives 02 01 00 00.
void append_le(std::vector<unsigned char>& bytes, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Uppercase digits are refused, so a digest has only the one spelling that hex_text writes.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void UnitDigest::add_window(int64_t window, const FermatRecords& tests) {
  // The previous digest leads the input, which makes the result depend on every earlier window and
  // on their order. Windows must therefore be added in ascending order, whichever thread finished
  // first.
  std::vector<unsigned char> bytes(value_.begin(), value_.end());
  // 8 bytes for the window and 8 + 4 + 1 + 4 + 8 = 25 for each test, matching the appends below.
  bytes.reserve(bytes.size() + 8 + 25 * tests.size());
  append_le(bytes, static_cast<uint64_t>(window), 8);
  for (const FermatRecord& test : tests) {
    append_le(bytes, static_cast<uint64_t>(test.window), 8);
    append_le(bytes, static_cast<uint32_t>(test.offset), 4);
    append_le(bytes, static_cast<uint32_t>(test.member), 1);
    append_le(bytes, test.f, 4);
    append_le(bytes, test.residue, 8);
  }
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), value_.data(), &size, EVP_sha256(), nullptr) != 1 || size != value_.size())
    throw std::runtime_error("SHA-256 failed (libcrypto)");
}

std::string UnitDigest::hex_text() const {
  static const char DIGITS[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char byte : value_) {
    text += DIGITS[byte >> 4];
    text += DIGITS[byte & 15];
  }
  return text;
}

bool UnitDigest::read_hex(const std::string& hex) {
  if (hex.size() != 2 * value_.size()) return false;
  // Decoding goes into a local array so that a bad digit halfway leaves value_ as it was.
  std::array<unsigned char, 32> value{};
  for (size_t i = 0; i < value.size(); ++i) {
    const int high = hex_value(hex[2 * i]);
    const int low = hex_value(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    value[i] = static_cast<unsigned char>(high * 16 + low);
  }
  value_ = value;
  return true;
}
