/*
 * Writes a file through a temporary one in the same folder. The constructor creates and opens the
 * temporary, callers write to Stream(), and Commit flushes and syncs it, sets its mode and renames
 * it over the target. The destructor closes any open stream and deletes the temporary unless
 * Commit finished the rename.
 */
#include "platform/WorkFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/TextFile.h"

namespace lexi {

namespace workfile_detail {
mode_t NewFileMode() {
  // umask can only be read by setting it, so it is set to 0 and restored at once; 0666 with the
  // mask bits removed is the mode a newly created file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}
}  // namespace workfile_detail

WorkFile::WorkFile(const std::filesystem::path& target) : target_(target) {
  const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  // mkostemp replaces the six X's, so for "a/b.txt" the name is "a/.b.txt.XXXXXX" with a unique
  // suffix.
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) throw FileError("Cannot create a file in " + folder.string() + ": " + std::strerror(errno));
  temp_ = pattern;
  stream_ = ::fdopen(fd, "wb");
  if (!stream_) {
    ::close(fd);
    ::unlink(temp_.c_str());
    throw FileError("Cannot write " + temp_.string() + ": " + std::strerror(errno));
  }
}

WorkFile::~WorkFile() {
  if (stream_) std::fclose(stream_);
  if (!committed_) ::unlink(temp_.c_str());
}

void WorkFile::Commit() {
  const int fd = ::fileno(stream_);
  struct stat old {};
  const mode_t mode = ::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777)
                                                                                 : workfile_detail::NewFileMode();
  bool ok = std::fflush(stream_) == 0 && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  // errno is saved here because fclose below may overwrite it.
  const int error = errno;
  ok = std::fclose(stream_) == 0 && ok;
  stream_ = nullptr;
  if (!ok) throw FileError("Cannot write " + target_.string() + ": " + std::strerror(error));
  if (::rename(temp_.c_str(), target_.c_str()) != 0)
    throw FileError("Cannot replace " + target_.string() + ": " + std::strerror(errno));
  committed_ = true;
}

}  // namespace lexi
