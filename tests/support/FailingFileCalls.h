#pragma once
// Failing writes on demand, whoever runs the tests: file-layer calls that
// count every call that changes a file (opening for writing, creating a
// work file, write, pwrite, fsync, fdatasync, ftruncate, rename, link,
// fchmod)
// and make the N-th of them fail with the error of its kind. And the table
// that walks an operation through all of them: a dry run counts the calls,
// then each N in turn fails and the user's files are compared byte for byte
// with what they were before.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/FileSystemCalls.h"

namespace lexi::test {

class FailingFileCalls : public FileSystemCalls {
 public:
  // Puts itself in place of the calls in use, until destroyed.
  FailingFileCalls();
  ~FailingFileCalls() override;
  FailingFileCalls(const FailingFileCalls&) = delete;
  FailingFileCalls& operator=(const FailingFileCalls&) = delete;

  // Makes the n-th call from now (1-based) fail; 0: none. Creating a file
  // fails with EACCES (a refused folder), a write or truncation with
  // ENOSPC, fsync and rename with EIO, unless err names another error.
  void FailAt(int n, int err = 0);
  // Makes the first call from now whose description (see Calls) holds
  // fragment fail, with err.
  void FailFirst(const std::string& fragment, int err);
  // Calls counted since the last FailAt.
  int Count() const { return count_; }
  bool Fired() const { return fired_; }
  // "pwrite DATA.DBF", "rename .grid.txt.Ab12Cd" ...: the calls counted.
  const std::vector<std::string>& Calls() const { return calls_; }
  // The failed call and the error it gave.
  const std::string& FailedCall() const { return failedCall_; }
  int FailedError() const { return failedError_; }

  int Open(const char* path, int flags, mode_t mode) override;
  int MakeTemp(char* pattern, int flags) override;
  ssize_t Write(int fd, const void* data, size_t n) override;
  ssize_t PWrite(int fd, const void* data, size_t n, off_t offset) override;
  int Fsync(int fd) override;
  int Fdatasync(int fd) override;
  int Ftruncate(int fd, off_t length) override;
  int Rename(const char* from, const char* to) override;
  int Fchmod(int fd, mode_t mode) override;
  int Link(const char* from, const char* to) override;
  int Close(int fd) override;

 private:
  // Counts a call; true (with errno set) when it is the one to fail.
  bool Fails(const std::string& call, int defaultError);
  std::string NameOf(int fd) const;

  FileSystemCalls* previous_ = nullptr;
  std::map<int, std::string> names_;  // descriptor -> file name
  std::vector<std::string> calls_;
  int count_ = 0;
  int failAt_ = 0;
  std::string failFragment_;
  int error_ = 0;
  bool fired_ = false;
  std::string failedCall_;
  int failedError_ = 0;
};

// Every file under the folders (recursively, links as "-> target"),
// by path.
using FilesSnapshot = std::map<std::string, std::string>;
FilesSnapshot SnapshotFiles(const std::vector<std::filesystem::path>& folders);

struct FailureWalk {
  // The folders that hold the user's files.
  std::vector<std::filesystem::path> folders;
  // Lays the user's files afresh before each run.
  std::function<void()> setup;
  // The operation. Gives everything the user was told (errors and other
  // messages, in one text); an exception it lets through counts as told.
  std::function<std::string()> operation;
  // Names of which at least one must appear in a failure's report (the
  // user's files that the operation writes).
  std::vector<std::string> fileNames;
  // Texts that announce a success and must not appear after a failure.
  std::vector<std::string> successTexts;
  // States other than the one before that a failure may leave (records
  // changed in place: whole earlier states); given the snapshot.
  std::function<bool(const FilesSnapshot&)> alsoWhole = nullptr;
  // Records changed in place: a failed flush (fsync, fdatasync) after the
  // change was written may leave the whole new state, reported as a
  // failure all the same.
  bool inPlace = false;
};

class TestFolders;

// The walk of a save of one file over an earlier one: before each run
// data/<name> under the test's root holds an earlier file, which
// save(path) replaces (throwing on a failure). Gives the failure points.
int WalkSaveFailures(const TestFolders& t, const std::string& name,
                     const std::function<void(const std::filesystem::path&)>& save);

// Lays the files of a master folder (made once by the test) into folder,
// replacing whatever it holds: the setup of most walks.
void LayFiles(const std::filesystem::path& master, const std::filesystem::path& folder);

// Runs the walk: a dry run (which must change the files and report no
// failure), then a failure at each call in turn. Every failure must leave
// the files as before (or in a state alsoWhole accepts), be reported with
// a file's name and the system's reason, and announce no success. Gives
// the number of failure points walked.
int WalkWriteFailures(const FailureWalk& walk);

}  // namespace lexi::test
