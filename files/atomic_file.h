// Writing a file whole or not at all: a crash, a full disk or a kill at any moment
// leaves either the file as it was or the new one, never a part of it.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

// A file that could not be written: "cannot write <what> '<file>': <reason>".
class AtomicWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `text` to "<path>.tmp", syncs it, renames it to `path` and syncs the
// directory, so that the rename itself reaches the disk. `what` names the file in
// messages ("the checkpoint"); `before_rename` (a test seam) is called with the
// temporary file's path once it is complete. The temporary file is removed when
// writing it fails.
void write_file_atomically(const std::string& path, const std::string& text, const std::string& what,
                           const std::function<void(const std::string&)>& before_rename = {});
