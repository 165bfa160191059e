#pragma once
// A file written whole or not at all: a work file made beside the target,
// filled through a C stream, and renamed over the target only by Commit().
// A work file that was not committed is removed, so a failed write leaves
// the previous target as it was and nothing else behind.
#include <cstdio>
#include <filesystem>

namespace lexi {

class WorkFile {
 public:
  // Throws FileError when the work file cannot be made (a folder that does
  // not exist or cannot be written).
  explicit WorkFile(const std::filesystem::path& target);
  ~WorkFile();
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  std::FILE* Stream() { return stream_; }
  // Flushes the work file to disk, gives it the permission bits of the file
  // it replaces (or the usual ones for a new file) and renames it over the
  // target. Throws FileError on any failure; the target is then unchanged.
  void Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::FILE* stream_ = nullptr;
  bool committed_ = false;
};

}  // namespace lexi
