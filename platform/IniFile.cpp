/*
 * Reads and edits Windows-style profile text while keeping every byte it does not change. The
 * constructor splits the input into lines that keep their own endings, so ToBytes returns the
 * input unchanged until something is written. Section and key names match case-insensitively
 * through cp1252::ToUpper, and each lookup takes the first matching section and the first matching
 * key inside it. Write methods edit lines_ in place and give new lines CRLF endings. They set
 * modified_ only when the text actually changes.
 */
#include "platform/IniFile.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <unordered_set>

#include "platform/Cp1252.h"
#include "platform/TextFile.h"

namespace lexi {
namespace {

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Lengths must match first; after that, names compare byte by byte after case folding, with no
// trimming here.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (cp1252::ToUpper(static_cast<unsigned char>(a[i])) != cp1252::ToUpper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The name of a "[name]" line, or nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // Text after the closing bracket is ignored, so "[ Main ] ; note" gives "Main".
  return Trim(t.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
  std::string_view t = Trim(line);
  return !t.empty() && t.front() == ';';
}

// Key and raw value of a "key=value" line.
std::optional<std::pair<std::string_view, std::string_view>> KeyValue(std::string_view line) {
  // A comment line is never a key, even when it contains '='. Everything after the first '=' is
  // the raw value, so "a=b=c" gives key a and value "b=c".
  if (IsComment(line)) return std::nullopt;
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view key = Trim(line.substr(0, eq));
  if (key.empty()) return std::nullopt;
  return std::make_pair(key, line.substr(eq + 1));
}

std::string CookValue(std::string_view raw) {
  std::string_view v = Trim(raw);
  // After trimming, one matching pair of quotes is stripped: a value written as "a b" in double
  // quotes gives a b. A value opened with a double quote and closed with a single one keeps both
  // marks.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

}  // namespace

std::optional<int32_t> ParseProfileInteger(std::string_view text) {
  std::string_view s = Trim(text);
  // Only one sign is taken here. from_chars into an unsigned value accepts no sign, so "--5"
  // fails.
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  if (base == 16) {
    // Hexadecimal spells the 32 bits, so $FFFFFFFF is -1.
    if (v > 0xFFFFFFFFull) return std::nullopt;
    int32_t bits = static_cast<int32_t>(static_cast<uint32_t>(v));
    // The sign applies to the 32-bit pattern: "-$1" gives 0u - 1 = 0xFFFFFFFF, which is -1.
    return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(bits)) : bits;
  }
  if (negative) {
    // 2147483648 is allowed only with a minus sign, giving INT32_MIN.
    if (v > 2147483648ull) return std::nullopt;
    return static_cast<int32_t>(-static_cast<int64_t>(v));
  }
  if (v > 2147483647ull) return std::nullopt;
  return static_cast<int32_t>(v);
}

std::optional<double> ParseDecimal(std::string_view text) {
  std::string_view s = Trim(text);
  if (s.empty()) return std::nullopt;
  // Read where it stands; only a lone "," separator needs a copy, read
  // with a "." in its place (numbers are read by the million in a count).
  std::string withPoint;
  if (s.find('.') == std::string_view::npos) {
    size_t comma = s.find(',');
    // A comma counts as the decimal point only when it is the sole comma and no point is present.
    // So "3,5" reads 3.5, while "1,234,5" keeps its commas and fails.
    if (comma != std::string_view::npos && s.find(',', comma + 1) == std::string_view::npos) {
      withPoint.assign(s);
      withPoint[comma] = '.';
      s = withPoint;
    }
  }
  const char* b = s.data();
  const char* e = s.data() + s.size();
  // from_chars takes no leading '+', so it is skipped here; s is non-empty, so reading *b is
  // valid.
  if (*b == '+') ++b;
  double v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e) return std::nullopt;
  return v;
}

std::string FormatDecimal(double value) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
  // to_chars writes the shortest text that reads back to the same double; on failure the result is
  // empty.
  return std::string(buf, ec == std::errc() ? p : buf);
}

IniFile::IniFile(std::string_view bytes) {
  size_t start = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      // CR, LF and CRLF each end a line and stay with it. For example, a, CR, CR, LF, b gives "a"
      // ending in CR, an empty line ending in CRLF, and "b" with no ending.
      size_t endLen = (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
      lines_.push_back({std::string(bytes.substr(start, i - start)), std::string(bytes.substr(i, endLen))});
      i += endLen;
      start = i;
    } else {
      ++i;
    }
  }
  // Only a final line without an ending gets an empty end; input that ends in a newline adds no
  // extra empty line.
  if (start < bytes.size()) lines_.push_back({std::string(bytes.substr(start)), ""});
}

IniFile IniFile::Load(const std::filesystem::path& path) {
  std::error_code ec;
  // A missing file, or one whose existence cannot be checked, gives an empty profile.
  if (!std::filesystem::exists(path, ec)) return IniFile();
  return IniFile(ReadFileBytes(path));
}

std::string IniFile::ToBytes() const {
  std::string out;
  for (const auto& l : lines_) {
    out += l.text;
    out += l.end;
  }
  return out;
}

void IniFile::Save(const std::filesystem::path& path) const { WriteFileBytesAtomic(path, ToBytes()); }

std::optional<IniFile::Span> IniFile::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    auto name = SectionName(lines_[i].text);
    if (!name || !SameName(*name, Trim(section))) continue;
    size_t e = i + 1;
    while (e < lines_.size() && !SectionName(lines_[e].text)) ++e;
    return Span{i, e};
  }
  return std::nullopt;
}

std::optional<size_t> IniFile::FindKey(const Span& span, std::string_view key) const {
  for (size_t i = span.header + 1; i < span.end; ++i) {
    auto kv = KeyValue(lines_[i].text);
    // The first matching key wins; KeyValue already rejects comment lines.
    if (kv && SameName(kv->first, Trim(key))) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
  auto span = FindSection(section);
  if (!span) return std::nullopt;
  auto line = FindKey(*span, key);
  if (!line) return std::nullopt;
  // FindKey only returns lines that KeyValue accepted, so dereferencing the result again is valid.
  return CookValue(KeyValue(lines_[*line].text)->second);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  auto v = Read(section, key);
  return v ? *v : std::string(def);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  auto v = Read(section, key);
  if (!v) return def;
  return ParseProfileInteger(*v).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  // The default is passed on as 1 or 0. Any non-zero integer is true, and text that is not an
  // integer, such as "yes", gives the default.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
  auto v = Read(section, key);
  if (!v) return def;
  return ParseDecimal(*v).value_or(def);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  auto span = FindSection(section);
  if (!span) {
    // A new section goes at the end, after a blank line when the file has
    // content, like the profile functions do.
    if (!lines_.empty()) {
      // A last line without an ending gets CRLF first, so the new header starts on a line of its
      // own.
      if (lines_.back().end.empty()) lines_.back().end = "\r\n";
      if (!Trim(lines_.back().text).empty()) lines_.push_back({"", "\r\n"});
    }
    lines_.push_back({"[" + std::string(Trim(section)) + "]", "\r\n"});
    lines_.push_back({std::string(Trim(key)) + "=" + std::string(value), "\r\n"});
    modified_ = true;
    return;
  }
  if (auto line = FindKey(*span, key)) {
    auto kv = KeyValue(lines_[*line].text);
    // The key keeps its spelling from the file, and the whole value after '=' is replaced. When
    // the text would not change, nothing is written and modified_ stays as it was.
    std::string updated = std::string(kv->first) + "=" + std::string(value);
    if (lines_[*line].text != updated) {
      lines_[*line].text = updated;
      modified_ = true;
    }
    return;
  }
  // After the section's last non-blank line.
  size_t at = span->end;
  while (at > span->header + 1 && Trim(lines_[at - 1].text).empty()) --at;
  // The scan above stops at header + 1, so at - 1 is the header or a line of the section, and
  // trailing blank lines stay after the new key. That line may be the file's last and lack an
  // ending.
  if (lines_[at - 1].end.empty()) lines_[at - 1].end = "\r\n";
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                Line{std::string(Trim(key)) + "=" + std::string(value), "\r\n"});
  modified_ = true;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, FormatDecimal(value));
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section).has_value(); }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Read(section, key).has_value();
}

void IniFile::EraseSection(std::string_view section) {
  // Repeats until no match remains, so every section of that name is removed, duplicates included.
  while (auto span = FindSection(section)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(span->header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(span->end));
    modified_ = true;
  }
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  auto span = FindSection(section);
  if (!span) return;
  // Only the first matching key in the first matching section is removed; later duplicates stay.
  if (auto line = FindKey(*span, key)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
    modified_ = true;
  }
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const auto& l : lines_) {
    auto name = SectionName(l.text);
    if (!name) continue;
    bool seen = false;
    // Each name is kept once, case-insensitively, in order of first appearance and with its first
    // spelling.
    for (const auto& n : names) seen = seen || SameName(n, *name);
    if (!seen) names.emplace_back(*name);
  }
  return names;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  auto span = FindSection(section);
  if (!span) return keys;
  std::unordered_set<std::string> seen;
  for (size_t i = span->header + 1; i < span->end; ++i) {
    auto kv = KeyValue(lines_[i].text);
    // Keys come only from the first matching section. The set of upper-cased names drops later
    // repeats of a key while keeping the first spelling.
    if (kv && seen.insert(cp1252::ToUpper(kv->first)).second) keys.emplace_back(kv->first);
  }
  return keys;
}

std::vector<std::string> IniFile::ReadSectionValues(std::string_view section) const {
  std::vector<std::string> out;
  // Each value comes from ReadString, which reads the first occurrence of the key, so repeated
  // keys were already dropped by ReadSection.
  for (const auto& k : ReadSection(section)) out.push_back(k + "=" + ReadString(section, k, ""));
  return out;
}

}  // namespace lexi
