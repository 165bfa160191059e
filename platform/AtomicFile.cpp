#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/FileSystemCalls.h"
#include "platform/TextFile.h"

namespace lexi {

namespace atomicfile_impl {

constexpr size_t kBufferSize = 1 << 16;
constexpr uint64_t kWriteBackBytes = uint64_t(8) << 20;

// The process's file-creation mask, read without changing it (umask() would
// set it for a moment under other threads' feet).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;
}

// The file a save writes: a symbolic link's target (followed through
// chains of links), so that the link stays and the file it names changes.
std::filesystem::path FollowLinks(std::filesystem::path path) {
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    std::filesystem::path to = std::filesystem::read_symlink(path, ec);
    if (ec) return path;
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  throw FileError("Cannot write file " + path.string() + ": " + std::strerror(ELOOP));
}

// Whether name is one of the work files that saves of `file` make:
// "." + file + "." + the six letters or digits of mkostemp.
bool IsWorkFileOf(const std::string& name, const std::string& file) {
  if (name.size() != file.size() + 8 || name[0] != '.' || name.compare(1, file.size(), file) != 0 ||
      name[file.size() + 1] != '.')
    return false;
  for (size_t i = file.size() + 2; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Removes the work files of earlier saves of target that were left behind
// (by a run that was killed): those that no process holds locked. A save
// in progress holds its work file's lock, so it is never touched.
void RemoveLeftWorkFiles(const std::filesystem::path& folder, const std::string& file,
                         const std::filesystem::path& own) {
  FileSystemCalls& sys = FileCalls();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    if (path == own || !IsWorkFileOf(path.filename().string(), file)) continue;
    const int fd = sys.Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {}, named {};
    if (sys.Flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::lstat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
      sys.Unlink(path.c_str());
    sys.Close(fd);
  }
}

}  // namespace atomicfile_impl

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target)
    : target_(std::move(target)), file_(atomicfile_impl::FollowLinks(target_)) {
  std::filesystem::path folder = file_.parent_path();
  if (folder.empty()) folder = ".";
  FileSystemCalls& sys = FileCalls();
  for (int attempt = 0; fd_ < 0; ++attempt) {
    std::string pattern = (folder / ("." + file_.filename().string() + ".XXXXXX")).string();
    fd_ = sys.MakeTemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) Fail(errno);
    work_ = pattern;
    // Held until the work file is renamed or removed. Another save's
    // clean-up may have taken the file between its creation and the lock:
    // then it is made again.
    sys.Flock(fd_, LOCK_EX | LOCK_NB);
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_nlink == 0 && attempt < 8) {
      sys.Close(fd_);
      fd_ = -1;
    }
  }
  atomicfile_impl::RemoveLeftWorkFiles(folder, file_.filename().string(), work_);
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

void AtomicFileWriter::WriteOut(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = FileCalls().Write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
  // A large file goes to the disk while it is written, not all at Commit.
  written_ += bytes.size();
  if (written_ - writtenBack_ >= atomicfile_impl::kWriteBackBytes) {
    FileCalls().StartWriteBack(fd_, static_cast<off_t>(writtenBack_), static_cast<off_t>(written_ - writtenBack_));
    writtenBack_ = written_;
  }
}

void AtomicFileWriter::Flush() {
  WriteOut(buffer_);
  buffer_.clear();
}

void AtomicFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) throw FileError("Cannot write file " + target_.string());
  if (buffer_.size() + bytes.size() > atomicfile_impl::kBufferSize) {
    Flush();
    // A piece as large as the buffer goes out as it is, without a copy.
    if (bytes.size() >= atomicfile_impl::kBufferSize) return WriteOut(bytes);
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
  throw FileError("Cannot write file " + target_.string() + ": " + std::strerror(err), std::strerror(err));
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
  const std::filesystem::path& modeOf = permissionsOf.empty() ? file_ : permissionsOf;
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
  if (sys.Rename(work_.c_str(), file_.c_str()) != 0) Fail(errno);
  committed_ = true;
  sys.Close(fd_);
  fd_ = -1;
  const std::filesystem::path folder = file_.parent_path();
  sys.SyncFolder(folder.empty() ? "." : folder.c_str());
}

}  // namespace lexi
