#pragma once
// Ini files with the behaviour of the Windows profile functions, because the
// files are shared with other programs that write them that way:
// - section and key names match regardless of letter case; the first of
//   duplicate sections or keys wins;
// - a value is trimmed and loses one pair of matching surrounding quotes;
//   there is no escaping;
// - an integer is decimal or "$"/"0x" hexadecimal, anything else reads as the
//   default; a boolean is an integer other than 0 and is written as 1 or 0;
// - writing a key changes only that key's line: every other line, comment,
//   unknown section and line end survives byte for byte.
// Text is cp1252.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

class IniFile {
 public:
  IniFile() = default;
  // Parses ini text.
  explicit IniFile(std::string_view bytes);
  // Reads a file; a missing file gives an empty ini (every read gives its
  // default). Throws FileError when the file exists but cannot be read.
  static IniFile Load(const std::filesystem::path& path);
  // Writes the file whole, atomically. Throws FileError on failure.
  void Save(const std::filesystem::path& path) const;
  std::string ToBytes() const;
  bool Modified() const { return modified_; }

  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  // "." is the decimal separator; "," is accepted as well.
  double ReadFloat(std::string_view section, std::string_view key, double def) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int64_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteFloat(std::string_view section, std::string_view key, double value);

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);
  // Section names in file order (first spelling of each).
  std::vector<std::string> ReadSections() const;
  // Key names of a section, in file order.
  std::vector<std::string> ReadSection(std::string_view section) const;
  // "key=value" (value as read) for each key of a section.
  std::vector<std::string> ReadSectionValues(std::string_view section) const;

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n", "\r" or "" for a last line without one
  };
  struct Span {
    size_t header;  // index of the "[name]" line
    size_t end;     // one past the section's last line
  };
  std::optional<Span> FindSection(std::string_view section) const;
  std::optional<size_t> FindKey(const Span& span, std::string_view key) const;

  std::vector<Line> lines_;
  bool modified_ = false;
};

// Parses like the profile functions' integer reading; nothing for anything
// that is not a whole 32-bit decimal or "$"/"0x" hexadecimal number.
std::optional<int32_t> ParseProfileInteger(std::string_view text);
// Parses a decimal number with "." or "," as separator; locale-independent.
std::optional<double> ParseDecimal(std::string_view text);
// Formats a double the shortest way that reads back the same, with ".".
std::string FormatDecimal(double value);

}  // namespace lexi
