/*
 * Injects failures into file-layer calls that change files and drives an operation through each
 * one. FailingFileCalls replaces the active FileSystemCalls for its lifetime. Every override
 * except Close goes through Fails, which records and counts a description of the call, then
 * decides by position or by text fragment whether to set errno and fail instead of calling the
 * base. WalkWriteFailures uses this for a dry run that counts the calls, then reruns setup and
 * operation with each call failed in turn, checking the file snapshots and the operation's report.
 * SnapshotFiles, LayFiles and WalkSaveFailures supply the file comparison, the usual setup and a
 * ready-made walk for saving one file.
 */
#include "tests/support/FailingFileCalls.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "tests/support/TestFolders.h"

namespace lexi::test {

namespace fs = std::filesystem;

// Keeps the calls that were active and installs itself; the destructor puts them back, so
// instances must end in reverse order of creation.
FailingFileCalls::FailingFileCalls() { previous_ = ReplaceFileSystemCalls(this); }

FailingFileCalls::~FailingFileCalls() { ReplaceFileSystemCalls(previous_); }

void FailingFileCalls::FailFirst(const std::string& fragment, int err) {
  // FailAt clears the fragment, so the fragment is set after it.
  FailAt(0, err);
  failFragment_ = fragment;
}

void FailingFileCalls::FailAt(int n, int err) {
  // Resets all per-run state, so Count, Calls and FailedCall describe only the calls made after
  // this point.
  failFragment_.clear();
  failAt_ = n;
  error_ = err;
  count_ = 0;
  fired_ = false;
  calls_.clear();
  failedCall_.clear();
  failedError_ = 0;
}

bool FailingFileCalls::Fails(const std::string& call, int defaultError) {
  calls_.push_back(call);
  ++count_;
  // With a fragment, only the first matching call fails, because fired_ blocks later ones. Without
  // one the count decides, and failAt_ 0 never matches because count_ is at least 1 here.
  const bool chosen = failFragment_.empty() ? count_ == failAt_ : !fired_ && call.find(failFragment_) != std::string::npos;
  if (!chosen) return false;
  fired_ = true;
  failedCall_ = call;
  // err 0 means the default of the call's kind: EACCES for opening, ENOSPC for writing, EIO for
  // flushing and renaming.
  failedError_ = error_ != 0 ? error_ : defaultError;
  // errno is set because the caller sees only -1, as from a real failing call.
  errno = failedError_;
  return true;
}

std::string FailingFileCalls::NameOf(int fd) const {
  auto it = names_.find(fd);
  // Descriptors opened while this object was not in place have no recorded name and show as "fd
  // N".
  return it == names_.end() ? "fd " + std::to_string(fd) : it->second;
}

int FailingFileCalls::Open(const char* path, int flags, mode_t mode) {
  // Opens that only read are neither counted nor failed.
  const bool writes = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
  if (writes && Fails("open " + fs::path(path).filename().string(), EACCES)) return -1;
  const int fd = FileSystemCalls::Open(path, flags, mode);
  // Remembers the file name so later calls on this descriptor read as, e.g., "write NAME".
  if (fd >= 0) names_[fd] = fs::path(path).filename().string();
  return fd;
}

int FailingFileCalls::MakeTemp(char* pattern, int flags) {
  // Described by the pattern's folder, since the temporary file's name is filled in only by the
  // real call.
  if (Fails("mkostemp " + fs::path(pattern).parent_path().filename().string(), EACCES)) return -1;
  const int fd = FileSystemCalls::MakeTemp(pattern, flags);
  if (fd >= 0) names_[fd] = fs::path(pattern).filename().string();
  return fd;
}

ssize_t FailingFileCalls::Write(int fd, const void* data, size_t n) {
  if (Fails("write " + NameOf(fd), ENOSPC)) return -1;
  return FileSystemCalls::Write(fd, data, n);
}

ssize_t FailingFileCalls::PWrite(int fd, const void* data, size_t n, off_t offset) {
  if (Fails("pwrite " + NameOf(fd), ENOSPC)) return -1;
  return FileSystemCalls::PWrite(fd, data, n, offset);
}

int FailingFileCalls::Fsync(int fd) {
  if (Fails("fsync " + NameOf(fd), EIO)) return -1;
  return FileSystemCalls::Fsync(fd);
}

int FailingFileCalls::Fdatasync(int fd) {
  if (Fails("fdatasync " + NameOf(fd), EIO)) return -1;
  return FileSystemCalls::Fdatasync(fd);
}

int FailingFileCalls::Ftruncate(int fd, off_t length) {
  if (Fails("ftruncate " + NameOf(fd), ENOSPC)) return -1;
  return FileSystemCalls::Ftruncate(fd, length);
}

int FailingFileCalls::Rename(const char* from, const char* to) {
  if (Fails("rename " + fs::path(from).filename().string(), EIO)) return -1;
  return FileSystemCalls::Rename(from, to);
}

int FailingFileCalls::Link(const char* from, const char* to) {
  if (Fails("link " + fs::path(from).filename().string(), EIO)) return -1;
  return FileSystemCalls::Link(from, to);
}

int FailingFileCalls::Fchmod(int fd, mode_t mode) {
  if (Fails("fchmod " + NameOf(fd), EPERM)) return -1;
  return FileSystemCalls::Fchmod(fd, mode);
}

int FailingFileCalls::Close(int fd) {
  // Close is never counted or failed; it only forgets the name, so a reused descriptor number is
  // not mislabelled.
  names_.erase(fd);
  return FileSystemCalls::Close(fd);
}

FilesSnapshot SnapshotFiles(const std::vector<fs::path>& folders) {
  FilesSnapshot files;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    // Missing folders are skipped, so a folder that appears or vanishes shows up as new or gone
    // files.
    if (!fs::exists(folder, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path& p = it->path();
      // Links are recorded by target rather than read through, so retargeting a link shows as a
      // change.
      if (it->is_symlink())
        files[p.string()] = "-> " + fs::read_symlink(p).string();
      else if (it->is_regular_file())
        files[p.string()] = ReadBytes(p);
    }
  }
  return files;
}

void LayFiles(const fs::path& master, const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  // copy_symlinks copies links as links, matching how SnapshotFiles records them.
  fs::copy(master, folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

int WalkSaveFailures(const TestFolders& t, const std::string& name,
                     const std::function<void(const fs::path&)>& save) {
  const fs::path folder = t.root() / "data";
  return WalkWriteFailures({
      .folders = {folder},
      .setup =
          [&] {
            // Deletes the whole data folder first, so files left by an earlier run do not carry
            // over.
            fs::remove_all(folder);
            t.Write("data/" + name, "the earlier file");
          },
      .operation =
          [&] {
            save(folder / name);
            return std::string("saved");
          },
      .fileNames = {name},
      .successTexts = {"saved"},
  });
}

namespace failingfilecalls_impl {

std::string RunTold(const std::function<std::string()>& operation) {
  // An exception becomes part of the told text, so a thrown failure is checked like a reported
  // one.
  try {
    return operation();
  } catch (const std::exception& e) {
    return std::string("(thrown) ") + e.what();
  }
}

// The files that differ between two snapshots, for the failure message.
std::string Differences(const FilesSnapshot& a, const FilesSnapshot& b) {
  std::string out;
  for (const auto& [path, bytes] : a) {
    auto it = b.find(path);
    if (it == b.end()) out += " gone: " + path + ";";
    else if (it->second != bytes) out += " changed: " + path + ";";
  }
  for (const auto& [path, bytes] : b)
    if (!a.count(path)) out += " new: " + path + ";";
  return out;
}

}  // namespace failingfilecalls_impl

int WalkWriteFailures(const FailureWalk& walk) {
  using namespace failingfilecalls_impl;
  FailingFileCalls calls;
  // Setup's calls never fail; the next FailAt(0) drops them from the count, so only the
  // operation's calls become failure points.
  calls.FailAt(0);
  walk.setup();
  const FilesSnapshot before = SnapshotFiles(walk.folders);
  calls.FailAt(0);
  const std::string dryTold = RunTold(walk.operation);
  // Each call counted in the dry run becomes one failure point.
  const int points = calls.Count();
  const std::vector<std::string> dryCalls = calls.Calls();
  const FilesSnapshot changed = SnapshotFiles(walk.folders);
  EXPECT_NE(changed, before) << "the operation changed nothing; it told: " << dryTold;
  EXPECT_GT(points, 0) << "the operation made no call that changes a file";
  for (int n = 1; n <= points; ++n) {
    calls.FailAt(0);
    walk.setup();
    // Each run must start from the same files, or comparing with before would be meaningless.
    EXPECT_EQ(SnapshotFiles(walk.folders), before) << "setup does not lay the same files again";
    calls.FailAt(n);
    const std::string told = RunTold(walk.operation);
    const std::string where = "failure " + std::to_string(n) + " of " + std::to_string(points) + " (" +
                              (n <= static_cast<int>(dryCalls.size()) ? dryCalls[n - 1] : "?") + ")";
    // If the run stops before call n, nothing failed and there is nothing to judge.
    if (!calls.Fired()) {
      ADD_FAILURE() << where << ": the run made fewer calls than the dry run";
      continue;
    }
    const FilesSnapshot after = SnapshotFiles(walk.folders);
    // rfind(text, 0) == 0 tests whether the failed call's description starts with that flush name.
    const bool flush = calls.FailedCall().rfind("fsync", 0) == 0 || calls.FailedCall().rfind("fdatasync", 0) == 0;
    // For in-place changes, a failed flush may find the change already on disk; the full new state
    // is then accepted, though it must still be reported.
    const bool flushedChange = walk.inPlace && flush && after == changed;
    if (after != before && !flushedChange && !(walk.alsoWhole && walk.alsoWhole(after)))
      ADD_FAILURE() << where << " left the user's files changed:" << Differences(before, after)
                    << "\nit told: " << told;
    // The report must contain the strerror text of the injected error, e.g. "No space left on
    // device" for ENOSPC on glibc.
    const std::string reason = std::strerror(calls.FailedError());
    EXPECT_NE(told.find(reason), std::string::npos) << where << ": the report lacks \"" << reason << "\": " << told;
    // With no file names given, the naming check passes.
    bool named = walk.fileNames.empty();
    for (const std::string& name : walk.fileNames) named = named || told.find(name) != std::string::npos;
    EXPECT_TRUE(named) << where << ": the report names none of the user's files: " << told;
    for (const std::string& success : walk.successTexts)
      EXPECT_EQ(told.find(success), std::string::npos) << where << ": a success was announced: " << told;
  }
  std::printf("[ walk     ] %d failure points\n", points);
  return points;
}

}  // namespace lexi::test
