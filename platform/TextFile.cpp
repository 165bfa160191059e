/*
 * Reads and writes the system's text files and converts their line ends and encodings.
 * ReadFileBytes reads a regular file whole through system calls and throws FileError otherwise,
 * while writes go through AtomicFileWriter. SplitLines and JoinLinesCrlf make the line view: CR,
 * LF and CRLF all split, and CRLF joins. ToEditorLineEnds and ToFileLineEnds convert between the
 * file's CR LF and the editor's LF. ImportedTextToCp1252 uses IsValidUtf8 to decide whether
 * imported text needs conversion.
 */
#include "platform/TextFile.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

#include <algorithm>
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
  // The buffer is sized from st_size: a file that grew after fstat is read only up to that size,
  // and one that shrank is trimmed by the resize below.
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    // A read interrupted by a signal is retried.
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
  // The error_code overloads turn a missing path, a non-regular file or any filesystem error into
  // nullopt instead of an exception.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  FileStamp stamp;
  stamp.size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  stamp.time = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return stamp;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t len = 0;
    char32_t cp = 0, least = 0;
    // The lead byte gives the length, its payload bits and the smallest code point that length may
    // encode. C3 A9 gives cp 0x03, then (0x03<<6)|0x29 = 0xE9 >= 0x80, so it is valid; C0 80 gives
    // 0 < 0x80 and is refused as overlong.
    if ((b & 0xE0) == 0xC0) {
      len = 2, cp = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3, cp = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4, cp = b & 0x07, least = 0x10000;
    } else {
      // Continuation bytes 80-BF and bytes F8-FF cannot begin a character.
      return false;
    }
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::string ImportedTextToCp1252(std::string_view bytes) {
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // ASCII reads the same in both encodings, and bytes that are not valid UTF-8 are taken as cp1252
  // already, so both come back unchanged.
  if (ascii || !IsValidUtf8(bytes)) return std::string(bytes);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return cp1252::FromUtf8(bytes);
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // CR LF is one line end; skipping its LF keeps it from closing an empty line. "a\r\nb\n"
      // gives "a" and "b"; "a\n\nb" gives "a", "" and "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
    ++i;
  }
  // Text after the last line end is a final line; an empty text gives no lines.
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

std::string ToEditorLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // A CR swallows one following LF: "a\r\nb\rc" gives "a\nb\nc".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string ToFileLineEnds(std::string_view text) {
  std::string out;
  // The input is expected in editor form, LF only: a lone CR is kept, and a CR LF already present
  // comes out as CR CR LF.
  out.reserve(text.size() + text.size() / 32);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace lexi
