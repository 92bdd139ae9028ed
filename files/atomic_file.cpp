// Writing a file whole or not at all: temporary file, sync, rename, directory sync.
#include "files/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

AtomicWriteError write_error(const std::string& what, const std::string& path) {
  return AtomicWriteError("cannot write " + what + " '" + path + "': " + std::strerror(errno));
}

// Writes all of text to fd.
bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void write_file_atomically(const std::string& path, const std::string& text, const std::string& what,
                           const std::function<void(const std::string&)>& before_rename) {
  const std::string temporary = path + ".tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw write_error(what, temporary);
  const bool written = write_all(fd, text) && fsync(fd) == 0;
  const AtomicWriteError failure = write_error(what, temporary);  // errno of the write or sync
  close(fd);
  if (!written) {
    unlink(temporary.c_str());
    throw failure;
  }
  if (before_rename) before_rename(temporary);
  if (rename(temporary.c_str(), path.c_str()) != 0) throw write_error(what, path);
  // The rename itself reaches the disk with the directory.
  const int dir = open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}
