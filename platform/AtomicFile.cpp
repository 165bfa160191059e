#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/FileSystemCalls.h"
#include "platform/TextFile.h"

namespace lexi {

namespace atomicfile_impl {

constexpr size_t kBufferSize = 1 << 16;

// The process's file-creation mask, read without changing it (umask() would
// set it for a moment under other threads' feet).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;
}

}  // namespace atomicfile_impl

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {
  std::filesystem::path folder = target_.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
  fd_ = FileCalls().MakeTemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) throw FileError("Cannot write file " + target_.string() + ": " + std::strerror(errno));
  work_ = pattern;
  buffer_.reserve(atomicfile_impl::kBufferSize);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (!committed_) Abandon();
}

void AtomicFileWriter::Abandon() noexcept {
  if (fd_ >= 0) FileCalls().Close(fd_);
  fd_ = -1;
  if (!work_.empty()) FileCalls().Unlink(work_.c_str());
}

void AtomicFileWriter::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = FileCalls().Write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
}

void AtomicFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) throw FileError("Cannot write file " + target_.string());
  if (buffer_.size() + bytes.size() > atomicfile_impl::kBufferSize) {
    Flush();
    if (bytes.size() >= atomicfile_impl::kBufferSize) {
      buffer_.assign(bytes);
      Flush();
      return;
    }
  }
  buffer_.append(bytes);
}

const std::filesystem::path& AtomicFileWriter::ReleaseWorkPath() {
  if (fd_ >= 0) {
    Flush();
    FileCalls().Close(fd_);
    fd_ = -1;
  }
  released_ = true;
  return work_;
}

void AtomicFileWriter::Fail(int err) {
  Abandon();
  throw FileError("Cannot write file " + target_.string() + ": " + std::strerror(err));
}

void AtomicFileWriter::Prepare(const std::filesystem::path& permissionsOf) {
  if (prepared_) return;
  FileSystemCalls& sys = FileCalls();
  if (fd_ < 0 && released_) {
    // A library wrote the work file by name: open it again to flush it.
    fd_ = sys.Open(work_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) Fail(errno);
  }
  if (fd_ < 0) throw FileError("Cannot write file " + target_.string());
  Flush();
  // A file shared with other programs keeps its permissions; a new one
  // gets the usual ones of the process, not the work file's 0600.
  struct stat st {};
  const std::filesystem::path& modeOf = permissionsOf.empty() ? target_ : permissionsOf;
  mode_t mode = ::stat(modeOf.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                    ? (st.st_mode & 07777)
                    : (0666 & ~atomicfile_impl::CurrentUmask());
  if (sys.Fchmod(fd_, mode) != 0) Fail(errno);
  // The bytes reach the disk before the name does, so a crash after the
  // rename never shows an empty or partial file under the target's name.
  if (sys.Fsync(fd_) != 0) Fail(errno);
  prepared_ = true;
}

void AtomicFileWriter::Commit(const std::filesystem::path& permissionsOf) {
  Prepare(permissionsOf);
  FileSystemCalls& sys = FileCalls();
  if (sys.Rename(work_.c_str(), target_.c_str()) != 0) Fail(errno);
  committed_ = true;
  sys.Close(fd_);
  fd_ = -1;
  const std::filesystem::path folder = target_.parent_path();
  sys.SyncFolder(folder.empty() ? "." : folder.c_str());
}

}  // namespace lexi
