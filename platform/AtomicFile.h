#pragma once
// Files written whole or not at all, streamed: the bytes go to a work file
// made with mkostemp in the target's folder, which is renamed over the
// target only when complete. Any failure (or a writer dropped before
// Commit) removes the work file, so the previous target stays as it was.
// A target that is a symbolic link is saved into the file the link names
// (its work file in that file's folder), and the link stays.
// The writer holds an flock on its work file while it writes; work files
// of the same target that nobody holds (left by a killed run) are removed
// when the next save starts.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lexi {

class AtomicFileWriter {
 public:
  // Creates the work file beside target; throws FileError (platform/TextFile.h)
  // when it cannot.
  explicit AtomicFileWriter(std::filesystem::path target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Appends bytes (buffered); throws FileError on a write error.
  void Write(std::string_view bytes);
  void Write(char c) { Write(std::string_view(&c, 1)); }

  // For writers that open files by name (a library that writes the file
  // itself): closes our descriptor and gives the work file's name; the
  // caller writes there, then calls Commit.
  const std::filesystem::path& ReleaseWorkPath();

  // Flushes, gives the work file the permission bits of the file it
  // replaces (or the usual ones of a new file) and renames it over the
  // target. A copy names its original in `permissionsOf` and takes its bits
  // instead, so it is never readable by more people than the original.
  // Throws FileError and removes the work file on failure.
  void Commit(const std::filesystem::path& permissionsOf = {});
  // The first half of Commit: the work file complete and on the disk, so
  // that only the rename remains (for files that are replaced as a set).
  void Prepare(const std::filesystem::path& permissionsOf = {});

  const std::filesystem::path& Target() const { return target_; }

 private:
  void Flush();
  // Writes bytes to the work file, all of them.
  void WriteOut(std::string_view bytes);
  void Abandon() noexcept;
  // Removes the work file and throws the FileError for errno value err.
  [[noreturn]] void Fail(int err);

  std::filesystem::path target_;  // as given (named in messages)
  std::filesystem::path file_;    // the file replaced: target_ with links followed
  std::filesystem::path work_;
  int fd_ = -1;
  bool committed_ = false;
  bool released_ = false;  // ReleaseWorkPath gave the work file to a library
  bool prepared_ = false;
  std::string buffer_;
  uint64_t written_ = 0;      // bytes in the work file
  uint64_t writtenBack_ = 0;  // of which the disk writes were started
};

}  // namespace lexi
