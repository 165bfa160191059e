/*
 * Opens the database file as a POSIX descriptor and reads it only with pread, so no read depends
 * on a shared file position. The size is taken once at open and bounds every read.
 */
#include "thesaurus/WWFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/TextFile.h"

namespace lexi {

namespace ww_file {

class PosixWWFile : public WWFile {
 public:
  PosixWWFile(std::filesystem::path path, int fd, uint64_t size) : path_(std::move(path)), fd_(fd), size_(size) {}
  // The object owns the descriptor and closes it once; copying is deleted so no second owner can
  // close it again.
  ~PosixWWFile() override { ::close(fd_); }
  PosixWWFile(const PosixWWFile&) = delete;
  PosixWWFile& operator=(const PosixWWFile&) = delete;

  uint64_t Size() const override { return size_; }

  size_t ReadAt(uint64_t offset, std::span<uint8_t> out) override {
    size_t done = 0;
    // Stops at the size recorded at open, so a file that grew later is read only up to that size.
    while (done < out.size() && offset + done < size_) {
      ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      // An interrupted read is retried.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw FileError("Cannot read " + path_.string() + ": " + std::strerror(errno));
      // Zero means the file ended before the recorded size, and the short count is returned.
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

 private:
  std::filesystem::path path_;
  int fd_;
  uint64_t size_;
};

}  // namespace ww_file

std::unique_ptr<WWFile> OpenWWFile(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError("Cannot open " + path.string() + ": " + std::strerror(errno));
  struct stat st {};
  const bool statOk = ::fstat(fd, &st) == 0;
  // A directory or device that opened is still rejected, and the descriptor is closed before the
  // throw.
  if (!statOk || !S_ISREG(st.st_mode)) {
    // errno is read before close can change it.
    std::string why = statOk ? "not a regular file" : std::strerror(errno);
    ::close(fd);
    throw FileError("Cannot open " + path.string() + ": " + why);
  }
  return std::make_unique<ww_file::PosixWWFile>(path, fd, static_cast<uint64_t>(st.st_size));
}

}  // namespace lexi
