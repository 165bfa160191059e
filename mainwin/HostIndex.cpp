/*
 * Works out which index file and filter a host data file opens with. HostIndexFileName takes an
 * index name from the host's settings file and otherwise uses the data file's own stem with
 * ".IDX". OpenHostIndex reads that index's order or, when there is no file, builds a record-number
 * order that hides deleted records. HostFilterFromCondition then turns the order's condition into
 * a filter by dropping the terms that only hide deleted records, using the scanning helpers in
 * hostindex_impl. FilterActive is set exactly when some filter text remains.
 */
#include "mainwin/HostIndex.h"

#include <cctype>
#include <system_error>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/IdxHeader.h"
#include "platform/IniFile.h"
#include "platform/PathLookup.h"

namespace fs = std::filesystem;

namespace lexi {

namespace hostindex_impl {

// Only spaces and tabs are trimmed; an all-blank string gives "".
std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

bool IsWordChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // Bytes from 0x80 up count as word characters, so accented cp1252 letters do not end a word.
  return std::isalnum(u) || c == '_' || u >= 0x80;
}

// Whether the keyword (e.g. "AND") stands at i as ".AND." or as a word;
// returns its length, or 0.
size_t KeywordAt(std::string_view s, size_t i, std::string_view word) {
  // Only s is upper-cased, so word must be passed in upper case.
  auto matches = [&](size_t at) {
    if (at + word.size() > s.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
      if (std::toupper(static_cast<unsigned char>(s[at + k])) != word[k]) return false;
    return true;
  };
  // Dotted form: ".AND." at i returns 5, and the closing dot must lie inside s.
  if (s[i] == '.' && matches(i + 1) && i + 1 + word.size() < s.size() && s[i + 1 + word.size()] == '.')
    return word.size() + 2;
  // Bare form needs a non-word character, a dot or the start before it and a non-word character or
  // the end after it: "X AND Y" matches at 2 and returns 3, while "BRAND" does not match.
  if (matches(i) && (i == 0 || !IsWordChar(s[i - 1]) || s[i - 1] == '.') &&
      (i + word.size() == s.size() || !IsWordChar(s[i + word.size()])))
    return word.size();
  return 0;
}

// The parts of s joined at the top level by `word`; s whole when none.
std::vector<std::string> SplitTopLevel(std::string_view s, std::string_view word) {
  std::vector<std::string> parts;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // Quoted and bracketed text is skipped whole, so keywords inside it never split. An unclosed
    // quote stops the scan, and the rest goes into the last part.
    if (c == '\'' || c == '"' || c == '[') {
      char close = c == '[' ? ']' : c;
      size_t end = s.find(close, i + 1);
      if (end == std::string_view::npos) break;
      i = end;
      continue;
    }
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0) {
      if (size_t len = KeywordAt(s, i, word)) {
        parts.push_back(Trim(s.substr(start, i - start)));
        start = i + len;
        // Set to start - 1 so that the loop's ++i resumes right after the keyword.
        i = start - 1;
      }
    }
  }
  // With no keyword found, this single part is the whole trimmed text.
  parts.push_back(Trim(s.substr(start)));
  return parts;
}

// One pair of parentheses around the whole text removed, when there is one.
std::string StripOuterParentheses(const std::string& s) {
  if (s.size() < 2 || s.front() != '(' || s.back() != ')') return s;
  int depth = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\'' || c == '"' || c == '[') {
      size_t end = s.find(c == '[' ? ']' : c, i + 1);
      if (end == std::string::npos) return s;
      i = end;
      continue;
    }
    if (c == '(') ++depth;
    else if (c == ')' && --depth == 0 && i + 1 < s.size()) return s;  // the first "(" closes early
  }
  return Trim(s.substr(1, s.size() - 2));
}

bool OnlyHidesDeleted(const std::string& part) {
  std::string p;
  for (char c : StripOuterParentheses(part))
    if (c != ' ' && c != '\t') p += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Blanks are removed and letters upper-cased first, so "! deleted ( )" matches "!DELETED()".
  return p == "!DELETED()" || p == ".NOT.DELETED()" || p == "NOTDELETED()";
}

}  // namespace hostindex_impl

std::string HostFilterFromCondition(std::string_view condition) {
  using namespace hostindex_impl;
  std::string text = Trim(condition);
  if (text.empty() || OnlyHidesDeleted(text)) return {};
  // AND binds tighter than OR: with a top-level OR the condition is one whole.
  if (SplitTopLevel(text, "OR").size() > 1) return text;
  std::vector<std::string> kept;
  for (auto& part : SplitTopLevel(text, "AND"))
    if (!OnlyHidesDeleted(part)) kept.push_back(part);
  if (kept.empty()) return {};
  // A single kept term loses its outer parentheses, so "(AGE>30) AND !DELETED()" gives "AGE>30";
  // several kept terms are joined with " AND " as they stood.
  if (kept.size() == 1) return StripOuterParentheses(kept[0]);
  std::string joined;
  for (size_t i = 0; i < kept.size(); ++i) joined += (i ? " AND " : "") + kept[i];
  return joined;
}

fs::path HostIndexFileName(const fs::path& dataFileName, const fs::path& settingsFolder) {
  const fs::path folder = dataFileName.parent_path();
  // Resolves "<stem>.IDX" in the data file's folder with letter case ignored; used whenever no
  // usable name is configured.
  auto own = [&] { return ResolvePathNoCase(folder, dataFileName.stem().string() + ".IDX"); };
  std::string name;
  if (auto ini = FindPathNoCase(settingsFolder, "Vorqa32.ini")) {
    try {
      name = hostindex_impl::Trim(IniFile::Load(*ini).ReadString("Lexitune", "IndexName", ""));
    } catch (const std::exception&) {
      name.clear();  // an unreadable host settings file names no index
    }
  }
  // Only the file name: the setting cannot lead out of the data folder.
  name = fs::path(NormalizeSeparators(name)).filename().string();
  if (name.empty() || name == "." || name == "..") return own();
  auto found = FindPathNoCase(folder, name + ".IDX");
  // A configured index that is not found in the data folder falls back to the data file's own
  // index name.
  return found ? *found : own();
}

HostIndex OpenHostIndex(XbaseTable& table, const fs::path& dataFileName, const fs::path& settingsFolder) {
  HostIndex result;
  fs::path file = HostIndexFileName(dataFileName, settingsFolder);
  std::error_code ec;
  // The error_code overload makes an unreadable path count as no file instead of throwing.
  if (fs::is_regular_file(file, ec)) {
    result.IndexFileName = file;
    result.Order = std::make_shared<RecordOrder>(
        OrderFromIdx(table, ReadIdxHeader(file), cp1252::ToUpper(file.stem().string())));
  } else {
    // Without an index file the order is by record number with "!DELETED()" as its condition,
    // which HostFilterFromCondition reduces to no filter.
    result.Order = std::make_shared<RecordOrder>(RecordOrder::Build(table, "MAIN", "RECNO()", "!DELETED()"));
  }
  result.FilterExpression = HostFilterFromCondition(result.Order->ConditionText());
  result.FilterActive = !result.FilterExpression.empty();
  return result;
}

}  // namespace lexi
