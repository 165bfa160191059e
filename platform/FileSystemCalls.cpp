/*
 * Gives each FileSystemCalls method the plain system call behind it and keeps a process-wide
 * pointer to the calls in use. FileCalls returns the installed object, or one shared default
 * instance when none is installed. ReplaceFileSystemCalls swaps the pointer and returns the old
 * one, so a test can put it back afterwards.
 */
#include "platform/FileSystemCalls.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace lexi {

namespace filesystemcalls_impl {

FileSystemCalls& SystemCalls() {
  // A function-local static is built on first use, so the default object exists whenever FileCalls
  // needs it, whatever the order of static initialisation.
  static FileSystemCalls calls;
  return calls;
}

std::atomic<FileSystemCalls*>& Installed() {
  static std::atomic<FileSystemCalls*> installed{nullptr};
  return installed;
}

}  // namespace filesystemcalls_impl

int FileSystemCalls::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int FileSystemCalls::MakeTemp(char* pattern, int flags) { return ::mkostemp(pattern, flags); }
ssize_t FileSystemCalls::Write(int fd, const void* data, size_t n) { return ::write(fd, data, n); }
ssize_t FileSystemCalls::PWrite(int fd, const void* data, size_t n, off_t offset) {
  return ::pwrite(fd, data, n, offset);
}
int FileSystemCalls::Fsync(int fd) { return ::fsync(fd); }
int FileSystemCalls::Fdatasync(int fd) { return ::fdatasync(fd); }
int FileSystemCalls::Ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int FileSystemCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }
int FileSystemCalls::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileSystemCalls::Flock(int fd, int operation) { return ::flock(fd, operation); }
int FileSystemCalls::Close(int fd) { return ::close(fd); }
int FileSystemCalls::Unlink(const char* path) { return ::unlink(path); }
int FileSystemCalls::Link(const char* from, const char* to) { return ::link(from, to); }

void FileSystemCalls::SyncFolder(const char* folder) {
  // Opens and syncs the folder with the system calls directly, not through Open or Fsync. A
  // replacement that overrides only those neither sees nor affects this step. A folder that cannot
  // be opened is skipped silently.
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void FileSystemCalls::StartWriteBack(int fd, off_t offset, off_t length) {
  ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

FileSystemCalls& FileCalls() {
  // Acquire pairs with the exchange in ReplaceFileSystemCalls, so an object fully built before it
  // was installed is seen fully built here.
  FileSystemCalls* calls = filesystemcalls_impl::Installed().load(std::memory_order_acquire);
  return calls ? *calls : filesystemcalls_impl::SystemCalls();
}

FileSystemCalls* ReplaceFileSystemCalls(FileSystemCalls* calls) {
  FileSystemCalls* previous = filesystemcalls_impl::Installed().exchange(calls, std::memory_order_acq_rel);
  return previous;
}

}  // namespace lexi
