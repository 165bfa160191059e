#pragma once
// The system calls through which the file layer changes files: the atomic
// writer, the dBASE tables and their memo files. They go through one small
// interface so that a test can put another in its place and make the N-th
// write, fsync, rename or ftruncate fail (ENOSPC, EIO), or refuse to create
// a file in a folder, whoever runs the tests. The installed calls are the
// system's own unless a test replaced them.
#include <sys/types.h>

namespace lexi {

class FileSystemCalls {
 public:
  virtual ~FileSystemCalls() = default;

  // Each is the system call of the same name, with its result and errno.
  virtual int Open(const char* path, int flags, mode_t mode = 0);
  virtual int MakeTemp(char* pattern, int flags);  // mkostemp
  virtual ssize_t Write(int fd, const void* data, size_t n);
  virtual ssize_t PWrite(int fd, const void* data, size_t n, off_t offset);
  virtual int Fsync(int fd);
  virtual int Fdatasync(int fd);
  virtual int Ftruncate(int fd, off_t length);
  virtual int Rename(const char* from, const char* to);
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Flock(int fd, int operation);
  virtual int Close(int fd);
  virtual int Unlink(const char* path);
  virtual int Link(const char* from, const char* to);
  // Flushes a folder's entries after a rename (best effort: the rename has
  // happened, so a failure here is not the failure of the save).
  virtual void SyncFolder(const char* folder);
  // Starts writing a range of a file to the disk without waiting for it
  // (sync_file_range), so that the flush before a rename has less left to
  // wait for. Best effort: the flush that follows is what counts.
  virtual void StartWriteBack(int fd, off_t offset, off_t length);
};

// The calls in use.
FileSystemCalls& FileCalls();

// Puts calls in place of the ones in use (nullptr: the system's own) and
// gives back the previous ones. For tests; the caller keeps calls alive.
FileSystemCalls* ReplaceFileSystemCalls(FileSystemCalls* calls);

}  // namespace lexi
