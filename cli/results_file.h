// The results file of a run: text appended as finds are made, each piece written
// and synced to the disk before the search goes on. It keeps its size and a hash of
// its whole contents, which a checkpoint records, so that a resumed run can check
// the file and cut it back to the state the checkpoint describes.
#pragma once

#include <cstdint>
#include <string>

class ResultsFile {
 public:
  // Opens path for appending, creating it; the text already in it stays.
  explicit ResultsFile(const std::string& path);
  // Opens path and cuts it back to its first `size` bytes, which must hash to
  // `hash` (the file the checkpoint was made with).
  ResultsFile(const std::string& path, uint64_t size, uint64_t hash);
  ~ResultsFile();
  ResultsFile(const ResultsFile&) = delete;
  ResultsFile& operator=(const ResultsFile&) = delete;

  // Appends text and syncs it to the disk; a failure raises an error naming the file.
  void append(const std::string& text);

  const std::string& path() const { return path_; }
  uint64_t size() const { return size_; }
  uint64_t hash() const { return hash_; }

 private:
  std::string path_;
  int fd_ = -1;
  uint64_t size_ = 0;
  uint64_t hash_;
};

// FNV-1a, 64 bits: hash of `size` bytes at `data`, continuing from `hash`.
uint64_t fnv1a(const void* data, size_t size, uint64_t hash = 0xcbf29ce484222325ull);
