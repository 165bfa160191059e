#pragma once
// The system's own text files: cp1252 bytes, read with CR, LF or CRLF line
// ends, written with CRLF.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // what: the whole message; reason: the system's (strerror) alone.
  FileError(const std::string& what, std::string reason) : std::runtime_error(what), reason_(std::move(reason)) {}
  // The system's reason, when the error came from a system call ("" else).
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// Whole file as bytes; throws FileError when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// The whole content through AtomicFileWriter (platform/AtomicFile.h): a
// work file nobody can foresee or plant a link at, renamed over the target
// when complete, so a failure never leaves a half-written file. The file
// keeps the permission bits of the target it replaces; a copy (a backup)
// takes those of `permissionsOf`, the file it copies.
void WriteFileBytesAtomic(const std::filesystem::path& path, std::string_view bytes,
                          const std::filesystem::path& permissionsOf = {});

// What tells that a file changed on disk since it was read: its size and
// modification time.
struct FileStamp {
  uintmax_t size = 0;
  std::filesystem::file_time_type time{};
  bool operator==(const FileStamp&) const = default;
};
// The stamp of a regular file; nothing for anything else.
std::optional<FileStamp> StampOf(const std::filesystem::path& path);

// Line ends as single LFs (CR and CR LF become LF), as text views count
// positions, and back to CR LF for the file.
std::string ToEditorLineEnds(std::string_view text);
std::string ToFileLineEnds(std::string_view text);

// Splits text into lines at CR, LF or CRLF. A final line end does not
// start an extra empty line.
std::vector<std::string> SplitLines(std::string_view text);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// Imported text as cp1252: text that is valid UTF-8 and holds non-ASCII
// bytes (what Linux programs write) is converted, "?" standing for a
// character the code page lacks, a byte-order mark dropped; any other
// bytes are taken as cp1252 already.
std::string ImportedTextToCp1252(std::string_view bytes);
std::vector<std::string> ReadTextLines(const std::filesystem::path& path);
// Joins lines, each followed by CRLF.
std::string JoinLinesCrlf(const std::vector<std::string>& lines);
void WriteTextLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                    const std::filesystem::path& permissionsOf = {});

}  // namespace lexi
