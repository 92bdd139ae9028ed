// The results file: appended and synced piece by piece, checked and cut back on resume.
#include "cli/results_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

std::runtime_error file_error(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " '" + path + "': " + std::strerror(errno));
}

// Locks the open file for this run alone: two runs appending to one file would
// interleave their finds.
void lock_for_this_run(int fd, const std::string& path) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    if (errno == EWOULDBLOCK) throw std::runtime_error("the results file '" + path + "' is in use by another run");
    throw file_error("cannot lock the results file", path);
  }
}

// A results file must be a regular file: a device or a pipe never ends, and its
// hash would be read forever.
void check_regular(int fd, const std::string& path) {
  struct stat status {};
  if (fstat(fd, &status) != 0) throw file_error("cannot open the results file", path);
  if (!S_ISREG(status.st_mode)) throw std::runtime_error("the results file '" + path + "' is not a regular file");
}

// Hashes the first `size` bytes of the open file (all of it when size is -1);
// returns how many bytes there were.
uint64_t hash_prefix(int fd, const std::string& path, int64_t size, uint64_t& hash) {
  char buffer[1 << 16];
  uint64_t total = 0;
  if (lseek(fd, 0, SEEK_SET) < 0) throw file_error("cannot read the results file", path);
  for (;;) {
    size_t want = sizeof buffer;
    if (size >= 0) want = std::min<uint64_t>(want, static_cast<uint64_t>(size) - total);
    if (want == 0) break;
    const ssize_t n = read(fd, buffer, want);
    if (n < 0) throw file_error("cannot read the results file", path);
    if (n == 0) break;
    hash = fnv1a(buffer, static_cast<size_t>(n), hash);
    total += static_cast<uint64_t>(n);
  }
  return total;
}

}  // namespace

uint64_t fnv1a(const void* data, size_t size, uint64_t hash) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

ResultsFile::ResultsFile(const std::string& path) : path_(path), hash_(fnv1a(nullptr, 0)) {
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) throw file_error("cannot open the results file", path);
  lock_for_this_run(fd_, path);
  try {
    check_regular(fd_, path);
    size_ = hash_prefix(fd_, path, -1, hash_);
  } catch (...) {
    close(fd_);
    throw;
  }
}

ResultsFile::ResultsFile(const std::string& path, uint64_t size, uint64_t hash) : path_(path), hash_(fnv1a(nullptr, 0)) {
  fd_ = open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd_ < 0) throw file_error("cannot open the results file", path);
  lock_for_this_run(fd_, path);
  try {
    check_regular(fd_, path);
    size_ = hash_prefix(fd_, path, static_cast<int64_t>(size), hash_);
    if (size_ != size)
      throw std::runtime_error("the results file '" + path + "' holds " + std::to_string(size_) +
                               " bytes, fewer than the " + std::to_string(size) + " the checkpoint recorded");
    if (hash_ != hash)
      throw std::runtime_error("the results file '" + path + "' is not the one the checkpoint was made with");
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0 || fsync(fd_) != 0)
      throw file_error("cannot cut back the results file", path);
  } catch (...) {
    close(fd_);
    throw;
  }
}

ResultsFile::~ResultsFile() {
  if (fd_ >= 0) close(fd_);
}

void ResultsFile::append(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd_, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw file_error("cannot write the results file", path_);
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd_) != 0) throw file_error("cannot write the results file", path_);
  hash_ = fnv1a(text.data(), text.size(), hash_);
  size_ += text.size();
}
