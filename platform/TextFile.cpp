#include "platform/TextFile.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lexi {

std::string ReadFileBytes(const std::filesystem::path& path) {
  // O_NONBLOCK, then the check: a FIFO or a device is refused before a read
  // could wait on it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw FileError("Cannot open file " + path.string() + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError("Cannot read " + path.string() + ": " +
                    (S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file"));
  }
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      throw FileError("Cannot read file " + path.string() + ": " + std::strerror(error));
    }
    if (n == 0) break;  // the file shrank meanwhile
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  ::close(fd);
  return bytes;
}

void WriteFileBytesAtomic(const std::filesystem::path& path, std::string_view bytes,
                          const std::filesystem::path& permissionsOf) {
  AtomicFileWriter out(path);
  out.Write(bytes);
  out.Commit(permissionsOf);
}

std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  FileStamp stamp;
  stamp.size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  stamp.time = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return stamp;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
    ++i;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string> ReadTextLines(const std::filesystem::path& path) {
  return SplitLines(ReadFileBytes(path));
}

std::string JoinLinesCrlf(const std::vector<std::string>& lines) {
  std::string out;
  size_t total = 0;
  for (const auto& l : lines) total += l.size() + 2;
  out.reserve(total);
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void WriteTextLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                    const std::filesystem::path& permissionsOf) {
  WriteFileBytesAtomic(path, JoinLinesCrlf(lines), permissionsOf);
}

}  // namespace lexi
