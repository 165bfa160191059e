/*
 * Reads and writes the host's metadata files that sit beside a data file: ".STR" lines describe
 * variables, ".VLB" blocks hold their value labels. LoadVariableInfo fills VariableInfoList from
 * both; the list then answers the missing-value rules, value-to-label lookups and the reverse.
 * Reading never throws for bad metadata: each problem becomes a text in `skipped`, which
 * ShowSkippedVariableInfo shows as one warning. The file also splits the command line into text
 * and cross variables, builds new metadata lines and appends them to the files, tells whether a
 * case's cross variables are all valid, and formats the record-count panel text.
 */
#include "engine/HostVariables.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <system_error>

#include "engine/NumberFormat.h"
#include "engine/UiHelpers.h"
#include "engine/UiServices.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "platform/PathLookup.h"
#include "platform/TextFile.h"

namespace lexi {

namespace fs = std::filesystem;

namespace hostvars_detail {

// A line without a TAB is its own first field.
std::string FirstTabField(const std::string& line) { return line.substr(0, line.find('\t')); }

// One leading and one trailing single quote removed.
std::string StripQuotes(std::string s) {
  // Only one quote is taken from each end: "''x''" becomes "'x'".
  if (!s.empty() && s.front() == '\'') s.erase(0, 1);
  if (!s.empty() && s.back() == '\'') s.pop_back();
  return s;
}

std::string Cut(std::string_view s, size_t n) { return std::string(s.substr(0, n)); }

// The lines of a metadata file; nothing when it does not exist. A file that
// exists but cannot be read is reported.
std::optional<std::vector<std::string>> ReadMetadataLines(const fs::path& path, std::vector<std::string>& skipped) {
  std::error_code ec;
  // A file that is absent, or whose status cannot be read, is passed over silently; only a read
  // failure is reported.
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  try {
    return ReadTextLines(path);
  } catch (const std::exception& e) {
    skipped.push_back(path.filename().string() + ": cannot be read (" + e.what() + ")");
    return std::nullopt;
  }
}

// Fills `info` from a ".STR" line (fields 5 to 13 and the label). A field
// that holds no usable number keeps its default and is reported.
void FillFromStrLine(VariableInfo& info, const std::string& line, const std::string& where,
                     std::vector<std::string>& skipped) {
  std::vector<std::string> f = SplitTabs(line);
  auto field = [&](int n) -> const std::string* {
    // Fields count from 1. A field past the end of the line or an empty one gives nullptr, so it
    // keeps its default without a report.
    if (static_cast<size_t>(n) > f.size()) return nullptr;
    const std::string& s = f[static_cast<size_t>(n - 1)];
    return s.empty() ? nullptr : &s;
  };
  auto integer = [&](int n, int64_t lo, int64_t hi) -> std::optional<int32_t> {
    const std::string* s = field(n);
    if (!s) return std::nullopt;
    std::optional<int32_t> v = ParseProfileInteger(*s);
    // Text that parses but falls outside [lo, hi] is reported as "not in range": for example "300"
    // in field 5, whose range is 0 to 255.
    if (!v || *v < lo || *v > hi) {
      skipped.push_back(where + ": field " + std::to_string(n) + " \"" + *s + "\" is not " +
                        (v ? "in range" : "an integer") + "; ignored");
      return std::nullopt;
    }
    return v;
  };
  if (auto v = integer(5, 0, 255)) info.Decimals = static_cast<uint8_t>(*v);
  if (const std::string* s = field(6)) info.MissingCode = Cut(*s, 20);
  // Any non-zero integer sets the flag to 1.
  if (auto v = integer(7, INT32_MIN, INT32_MAX)) info.MissingBelowLow = *v != 0 ? 1 : 0;
  if (const std::string* s = field(8)) info.LowBound = Cut(*s, 20);
  if (auto v = integer(9, INT32_MIN, INT32_MAX)) info.MissingAboveHigh = *v != 0 ? 1 : 0;
  if (const std::string* s = field(10)) info.HighBound = Cut(*s, 20);
  if (auto v = integer(11, INT32_MIN, INT32_MAX)) info.SharedLabelsIndex = *v;
  if (auto v = integer(12, 0, 255)) info.Flag12 = static_cast<uint8_t>(*v);
  // Everything after the 13th TAB, further TABs included.
  size_t pos = 0;
  // The label is the 14th field onward. A line with fewer than 13 TABs, or with nothing after the
  // 13th, keeps the default label.
  for (int tabs = 0; tabs < 13; ++tabs) {
    pos = line.find('\t', pos);
    if (pos == std::string::npos) return;
    ++pos;
  }
  if (pos < line.size()) info.Label = line.substr(pos);
}

// The ".VLB" header lines by their first TAB field: the first such line of
// each name among all lines but the last.
struct VlbIndex {
  const std::vector<std::string>* lines = nullptr;
  std::unordered_map<std::string, size_t> headers;

  explicit VlbIndex(const std::vector<std::string>* l) : lines(l) {
    // emplace keeps the first line of a name; every line but the last is indexed, label lines
    // included.
    if (!lines || lines->size() < 2) return;
    for (size_t i = 0; i + 1 < lines->size(); ++i) headers.emplace(FirstTabField((*lines)[i]), i);
  }
};

// The value labels of `info`: its own block, or the block of the variable
// whose ".STR" line it shares.
void FillValueLabels(VariableInfo& info, const std::vector<std::string>* strLines, const VlbIndex& vlb,
                     const std::string& vlbName, std::vector<std::string>& skipped) {
  if (vlb.headers.empty()) return;
  std::string block = info.Name;
  if (info.SharedLabelsIndex != -1) {
    int64_t line = static_cast<int64_t>(info.SharedLabelsIndex) + 1;
    if (!strLines || line < 1 || line >= static_cast<int64_t>(strLines->size())) {
      skipped.push_back(info.Name + ": shares the value labels of variable " +
                        std::to_string(info.SharedLabelsIndex) + ", which the .STR file does not describe");
      return;
    }
    block = FirstTabField((*strLines)[static_cast<size_t>(line)]);
  }
  auto it = vlb.headers.find(block);
  if (it == vlb.headers.end()) return;
  const std::vector<std::string>& lines = *vlb.lines;
  size_t h = it->second;
  const std::string& header = lines[h];
  size_t tab = header.find('\t');
  // A header without a TAB has no count, so the variable gets no labels and no report.
  if (tab == std::string::npos) return;
  std::string countText = header.substr(tab + 1);
  std::optional<int32_t> n = ParseProfileInteger(countText);
  if (!n || *n < 0) {
    skipped.push_back(vlbName + " line " + std::to_string(h + 1) + ": count \"" + countText + "\" of " + block +
                      " is not a number; no labels");
    return;
  }
  size_t want = static_cast<size_t>(*n);
  size_t avail = lines.size() - h - 1;
  // Only the lines the file still has are taken: a count of 5 with 3 lines left yields 3 labels
  // and one report.
  size_t take = std::min(want, avail);
  info.ValueLabels.assign(lines.begin() + static_cast<std::ptrdiff_t>(h + 1),
                          lines.begin() + static_cast<std::ptrdiff_t>(h + 1 + take));
  if (take < want)
    skipped.push_back(vlbName + " line " + std::to_string(h + 1) + ": " + block + " announces " +
                      std::to_string(want) + " value labels, the file ends after " + std::to_string(take));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace hostvars_detail

// ---------------------------------------------------------------------------

std::optional<double> ParseHostNumber(std::string_view text) {
  const std::string s = TrimSpaces(text);
  if (s.empty()) return std::nullopt;
  // Shape check first: from_chars alone would take "inf", "nan" and hex.
  size_t i = 0;
  // Accepted shape: an optional sign, digits with an optional fraction ("5.", ".5" and "5.25" all
  // pass), at least one digit in all, then an optional exponent that must have digits ("1e"
  // fails).
  if (s[i] == '+' || s[i] == '-') ++i;
  size_t digits = 0;
  while (i < s.size() && hostvars_detail::IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && hostvars_detail::IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && hostvars_detail::IsDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  const char* b = s.data();
  // std::from_chars does not take a leading '+', so it is skipped; '-' is left for from_chars.
  if (*b == '+') ++b;
  double v = 0;
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
  // A value beyond double's range, such as "1e999", comes back as result_out_of_range and gives
  // nothing.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Cuts the name to 10 characters and turns every character after the first that is not a digit or
// 'A' to 'Z' into '_': "AB-c" becomes "AB__". The first character is never changed; the result
// tells whether it is an upper-case letter, and the name is changed even when the result is false.
bool MakeFieldName(std::string& name) {
  if (name.size() > 10) name.resize(10);
  for (size_t i = 1; i < name.size(); ++i) {
    char c = name[i];
    if (!hostvars_detail::IsDigit(c) && !(c >= 'A' && c <= 'Z')) name[i] = '_';
  }
  return !name.empty() && name[0] >= 'A' && name[0] <= 'Z';
}

// ---------------------------------------------------------------------------
// Command line

int FirstCrossParamIndex(const std::vector<std::string>& args) {
  // Positions count from 1, position 1 being the data file. The last "/" at position 3 or later
  // wins, and the cross variables start right after it. For {"d.dbf","TEXT","/","AGE"} the "/" is
  // at 3, so 4 is returned: one text and one cross variable. Without a "/", count + 2 is returned,
  // so every argument after the first is a text variable and there are no cross variables.
  int paramCount = static_cast<int>(args.size());
  for (int i = paramCount; i >= 3; --i)
    if (args[static_cast<size_t>(i - 1)] == "/") return i + 1;
  return paramCount + 2;
}

int TextVarCount(const std::vector<std::string>& args) { return std::max(0, FirstCrossParamIndex(args) - 3); }

int CrossVarCount(const std::vector<std::string>& args) {
  return std::max(0, static_cast<int>(args.size()) - FirstCrossParamIndex(args) + 1);
}

HostCommandLine HostCommandLine::Parse(const std::vector<std::string>& args) {
  HostCommandLine cl;
  // No arguments: no data file and no variables.
  if (args.empty()) return cl;
  cl.DataFileName = args[0];
  int first = FirstCrossParamIndex(args);
  // Text variables are arguments 2 .. first - 2 (first - 1 is the "/").
  for (int i = 2; i <= first - 2 && i <= static_cast<int>(args.size()); ++i)
    cl.TextVariables.push_back(args[static_cast<size_t>(i - 1)]);
  for (int i = first; i <= static_cast<int>(args.size()); ++i)
    cl.CrossVariables.push_back(args[static_cast<size_t>(i - 1)]);
  return cl;
}

// An exact match keeps the name. Otherwise the first field equal to it after CP-1252 upper-casing
// replaces it, so later lookups use the data file's spelling. The rest are collected, and the text
// returned is empty only when there is at least one text variable and every name was found.
std::string HostCommandLine::ResolveVariables(const std::vector<std::string>& fieldNames) {
  std::vector<std::string> unknown;
  auto resolve = [&](std::string& name) {
    auto exact = std::find(fieldNames.begin(), fieldNames.end(), name);
    if (exact != fieldNames.end()) return;
    std::string upper = cp1252::ToUpper(name);
    for (const std::string& f : fieldNames) {
      if (cp1252::ToUpper(f) == upper) {
        name = f;
        return;
      }
    }
    unknown.push_back(name);
  };
  for (std::string& v : TextVariables) resolve(v);
  for (std::string& v : CrossVariables) resolve(v);
  std::string message;
  if (TextVariables.empty()) message = "No text variable given on the command line.";
  if (!unknown.empty()) {
    if (!message.empty()) message += "\r\n";
    message += unknown.size() == 1 ? "Variable not found in the data file: " : "Variables not found in the data file: ";
    for (size_t i = 0; i < unknown.size(); ++i) message += (i ? ", " : "") + unknown[i];
  }
  return message;
}

// ---------------------------------------------------------------------------
// Metadata files

fs::path HostMetadataPath(const fs::path& dataFileName, std::string_view extension) {
  // The extension replaces the data file's own. The folder is searched without regard to case ("."
  // when the path has no folder); when nothing matches, the path is built with the given case,
  // which is where AppendStrLines and AppendVlbLines then write.
  fs::path name = dataFileName.filename();
  name.replace_extension(std::string(extension));
  fs::path folder = dataFileName.parent_path();
  std::optional<fs::path> found = FindPathNoCase(folder.empty() ? fs::path(".") : folder, name.string());
  return found ? *found : folder / name;
}

std::vector<std::string> VariableInfoList::LoadVariableInfo(const fs::path& dataFileName,
                                                            const std::vector<std::string>& fieldNames) {
  // Loading replaces whatever the list held before.
  Clear();
  std::vector<std::string> skipped;
  fs::path strPath = HostMetadataPath(dataFileName, ".STR");
  fs::path vlbPath = HostMetadataPath(dataFileName, ".VLB");
  std::optional<std::vector<std::string>> strLines = hostvars_detail::ReadMetadataLines(strPath, skipped);
  // The first line of each name (line 0 included, as the host's lookup does).
  std::unordered_map<std::string, size_t> strIndex;
  if (strLines)
    for (size_t i = 0; i < strLines->size(); ++i)
      strIndex.emplace(hostvars_detail::FirstTabField((*strLines)[i]), i);
  const std::string strName = strPath.filename().string();
  for (const std::string& field : fieldNames) {
    VariableInfo info;
    info.Name = hostvars_detail::Cut(field, 10);
    // The lookup uses the full field name while the stored Name is cut to 10 characters; a field
    // the ".STR" file does not list keeps every default.
    auto it = strIndex.find(field);
    if (it != strIndex.end())
      hostvars_detail::FillFromStrLine(
          info, (*strLines)[it->second],
          strName + " line " + std::to_string(it->second + 1) + " (" + field + ")", skipped);
    Append(std::move(info));
  }
  // The value labels are filled only after every variable exists, since a shared-labels index
  // points into the ".STR" lines.
  std::optional<std::vector<std::string>> vlbLines = hostvars_detail::ReadMetadataLines(vlbPath, skipped);
  hostvars_detail::VlbIndex vlb(vlbLines ? &*vlbLines : nullptr);
  const std::string vlbName = vlbPath.filename().string();
  for (VariableInfo& info : items_)
    hostvars_detail::FillValueLabels(info, strLines ? &*strLines : nullptr, vlb, vlbName, skipped);
  return skipped;
}

std::vector<std::string> VariableInfoList::AddVariableInfoFrom(const fs::path& dataFileName,
                                                               const std::string& varName) {
  std::vector<std::string> skipped;
  fs::path strPath = HostMetadataPath(dataFileName, ".STR");
  fs::path vlbPath = HostMetadataPath(dataFileName, ".VLB");
  std::optional<std::vector<std::string>> strLines = hostvars_detail::ReadMetadataLines(strPath, skipped);
  VariableInfo info;
  info.Name = hostvars_detail::Cut(varName, 10);
  if (strLines) {
    for (size_t i = 0; i < strLines->size(); ++i) {
      if (hostvars_detail::FirstTabField((*strLines)[i]) == varName) {
        hostvars_detail::FillFromStrLine(info, (*strLines)[i],
                        strPath.filename().string() + " line " + std::to_string(i + 1) + " (" + varName + ")",
                        skipped);
        break;
      }
    }
  }
  std::optional<std::vector<std::string>> vlbLines = hostvars_detail::ReadMetadataLines(vlbPath, skipped);
  hostvars_detail::VlbIndex vlb(vlbLines ? &*vlbLines : nullptr);
  hostvars_detail::FillValueLabels(info, strLines ? &*strLines : nullptr, vlb, vlbPath.filename().string(),
                                   skipped);
  Append(std::move(info));
  return skipped;
}

void VariableInfoList::Clear() {
  items_.clear();
  firstIndex_.clear();
}

void VariableInfoList::Append(VariableInfo info) {
  // emplace does not overwrite: with two entries of the same name, IndexOfVariable keeps returning
  // the first.
  firstIndex_.emplace(info.Name, static_cast<int>(items_.size()));
  items_.push_back(std::move(info));
}

int VariableInfoList::IndexOfVariable(std::string_view name) const {
  auto it = firstIndex_.find(std::string(name));
  return it == firstIndex_.end() ? -1 : it->second;
}

// ---------------------------------------------------------------------------
// Missing values

MissingRule MissingRule::Of(const VariableInfo& info) {
  MissingRule r;
  // A code or bound that is not a number leaves the default.
  if (!info.MissingCode.empty())
    if (auto v = ParseHostNumber(info.MissingCode)) r.code = *v;
  if (!info.LowBound.empty())
    if (auto v = ParseHostNumber(info.LowBound)) r.low = *v;
  if (!info.HighBound.empty())
    if (auto v = ParseHostNumber(info.HighBound)) r.high = *v;
  r.belowLowIsMissing = info.MissingBelowLow != 0;
  r.aboveHighIsMissing = info.MissingAboveHigh != 0;
  return r;
}

bool MissingRule::IsMissing(double x) const {
  // The two fixed missing sentinels and the variable's own code are missing for every variable.
  if (x == MissingValue || x == static_cast<double>(MissingInteger) || x == code) return true;
  if ((belowLowIsMissing && x < low) || x == low) return true;
  if ((aboveHighIsMissing && x > high) || x == high) return true;
  return false;
}

MissingRule VariableInfoList::MissingRuleOf(int index) const {
  // An unknown variable (index -1) gets the rule of a default VariableInfo.
  if (index < 0 || index >= Count()) return MissingRule::Of(VariableInfo{});
  return MissingRule::Of(items_[static_cast<size_t>(index)]);
}

bool VariableInfoList::IsMissingValue(int index, double x) const { return MissingRuleOf(index).IsMissing(x); }

// ---------------------------------------------------------------------------
// Value labels

std::string VariableInfoList::ValueLabelText(const std::string& value, std::string_view varName) const {
  int index = IndexOfVariable(varName);
  if (index < 0) return value;
  const VariableInfo& info = items_[static_cast<size_t>(index)];
  if (!info.ValueLabels.empty()) {
    // With labels present, only a numeric value can be looked up, and it is compared as a number,
    // so "1.0" finds the label of "1".
    std::optional<double> x = ParseHostNumber(value);
    if (!x) return value;
    for (const std::string& line : info.ValueLabels) {
      size_t eq = line.find(" = ");
      std::optional<double> v = eq == std::string::npos ? std::nullopt : ParseHostNumber(line.substr(0, eq));
      // A line without " = " or with a non-numeric value ends the search: the value comes back as
      // given, without the "Missing" mapping below.
      if (!v) return value;
      // The label is cut to 255 characters before its quotes are stripped.
      if (*v == *x) return hostvars_detail::StripQuotes(line.substr(eq + 3, 255));
    }
  }
  // The missing sentinel texts read "Missing" whether or not the variable has labels.
  if (value == MissingIntegerText || value == MissingValueText) return "Missing";
  return value;
}

std::string VariableInfoList::ValueOfLabel(const std::string& label, std::string_view varName) const {
  // "Missing" maps back to the missing-value text; an unknown label or variable comes back
  // unchanged.
  std::string result = label == "Missing" ? std::string(MissingValueText) : label;
  int index = IndexOfVariable(varName);
  if (index < 0) return result;
  for (const std::string& line : items_[static_cast<size_t>(index)].ValueLabels) {
    size_t eq = line.find(" = ");
    if (eq == std::string::npos) continue;
    // The label is compared whole and case-sensitively, without the 255-character cut used by
    // ValueLabelText.
    if (hostvars_detail::StripQuotes(line.substr(eq + 3)) != label) continue;
    std::string valueText = line.substr(0, eq);
    std::optional<double> v = ParseHostNumber(valueText);
    // A numeric value is reformatted by FormatGeneral; any other value text is returned as
    // written.
    return v ? FormatGeneral(*v) : valueText;
  }
  return result;
}

void VariableInfoList::GetValueLabels(std::string_view varName, std::vector<std::string>& strings,
                                      bool labelsOnly) const {
  int index = IndexOfVariable(varName);
  // For an unknown variable, `strings` is left as it was; otherwise it is replaced, not appended
  // to.
  if (index < 0) return;
  strings = items_[static_cast<size_t>(index)].ValueLabels;
  for (std::string& line : strings) {
    size_t eq = line.find(" = ");
    if (labelsOnly) {
      // With labelsOnly, a line without " = " is kept whole as its own label, cut to 255
      // characters.
      line = hostvars_detail::StripQuotes(eq == std::string::npos ? line.substr(0, 255) : line.substr(eq + 3, 255));
    } else if (eq == std::string::npos) {
      // A line with no label gets an empty second column.
      line += '\t';
    } else {
      // The label is everything after the first " = ", so a label that
      // itself holds " = " stays whole.
      line = line.substr(0, eq) + '\t' + hostvars_detail::StripQuotes(line.substr(eq + 3));
    }
  }
}

// Nothing is shown when nothing was skipped; otherwise every report goes into one warning, one per
// line.
void ShowSkippedVariableInfo(UiServices& ui, const std::vector<std::string>& skipped) {
  if (skipped.empty()) return;
  std::string text = "Some variable descriptions or value labels could not be read and were skipped:";
  for (const std::string& s : skipped) text += "\r\n" + s;
  ui.ShowWarning(text);
}

// ---------------------------------------------------------------------------
// Writing metadata lines

std::string StrCountLine(std::string_view name, std::string_view label, bool appendTabs) {
  // Read back by FillFromStrLine: 0 decimals, no missing code or bounds, both missing flags set,
  // -1 for own value labels, field 12 zero. appendTabs adds four empty fields after the label.
  return std::string(name) + "\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\t" + std::string(label) + (appendTabs ? "\t\t\t\t" : "");
}

std::string StrPercentLine(std::string_view name, std::string_view label, bool appendTabs) {
  // The same line as StrCountLine except fields 4 and 5, which give 2 decimals.
  return std::string(name) + "\t1\t0\t5\t2\t\t1\t\t1\t\t-1\t0\t0\t" + std::string(label) + (appendTabs ? "\t\t\t\t" : "");
}

std::vector<std::string> VlbBlock(std::string_view name, const std::vector<std::string>& valueLabels) {
  std::vector<std::string> lines;
  // The header's count is the number of label lines that follow, which is what FillValueLabels
  // reads back.
  lines.push_back(std::string(name) + "\t" + std::to_string(valueLabels.size()));
  lines.insert(lines.end(), valueLabels.begin(), valueLabels.end());
  return lines;
}

namespace hostvars_detail {
// Builds the file's new contents without writing them. An existing file is kept byte for byte,
// with CRLF added when its last line has no line break. A new file starts with the header when
// there is one. An existing empty file gets neither.
std::string MetadataWithLines(const fs::path& path, std::string_view header, const std::vector<std::string>& lines) {
  std::error_code ec;
  std::string bytes;
  if (fs::exists(path, ec)) {
    bytes = ReadFileBytes(path);
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') bytes += "\r\n";
  } else if (!header.empty()) {
    bytes = std::string(header) + "\r\n";
  }
  bytes += JoinLinesCrlf(lines);
  return bytes;
}
}  // namespace hostvars_detail

std::string StrFileWithLines(const fs::path& dataFileName, const std::vector<std::string>& lines) {
  return hostvars_detail::MetadataWithLines(HostMetadataPath(dataFileName, ".STR"), StrFileHeader, lines);
}

std::string VlbFileWithLines(const fs::path& dataFileName, const std::vector<std::string>& lines) {
  return hostvars_detail::MetadataWithLines(HostMetadataPath(dataFileName, ".VLB"), {}, lines);
}

void AppendStrLines(const fs::path& dataFileName, const std::vector<std::string>& lines) {
  // The whole file is written again: its old contents followed by the new lines.
  WriteFileBytesAtomic(HostMetadataPath(dataFileName, ".STR"), StrFileWithLines(dataFileName, lines));
}

void AppendVlbLines(const fs::path& dataFileName, const std::vector<std::string>& lines) {
  WriteFileBytesAtomic(HostMetadataPath(dataFileName, ".VLB"), VlbFileWithLines(dataFileName, lines));
}

// ---------------------------------------------------------------------------
// Valid cases

CrossValueCheck::CrossValueCheck(const XbaseRecord& table, const VariableInfoList& variables,
                                 const std::vector<std::string>& crossVariables, bool includeMissing)
    : table_(table), includeMissing_(includeMissing) {
  // A field the table lacks leaves the item without a field index; a name the list lacks gets the
  // default rule.
  for (const std::string& name : crossVariables)
    items_.push_back({table.FieldIndex(name), variables.MissingRuleOf(variables.IndexOfVariable(name))});
}

bool CrossValueCheck::CaseHasValidCrossValues() const {
  // With missing values included, every case is valid and no field is read.
  if (includeMissing_) return true;
  for (const Item& item : items_) {
    if (!item.field) return false;  // cannot be read: empty
    XValue v;
    try {
      v = table_.FieldValue(*item.field);
    } catch (const std::exception&) {
      // A field whose value cannot be read makes the case invalid.
      return false;
    }
    switch (v.type) {
      case XValue::Type::Null:
        return false;
      case XValue::Type::Numeric:
        if (item.rule.IsMissing(v.number)) return false;
        break;
      case XValue::Type::Character: {
        const std::string s = TrimSpaces(v.text);
        if (s.empty()) return false;
        // Texts of 30 characters or more are never tested as numbers. A shorter numeric text is
        // checked against the rule: "99" is missing when 99 is the variable's code.
        if (s.size() < 30) {
          // A text that is not a number is a valid value of a character
          // variable.
          std::optional<double> x = ParseHostNumber(s);
          if (x && item.rule.IsMissing(*x)) return false;
        }
        break;
      }
      case XValue::Type::Date:
        // A date must be present; a logical value is always valid.
        if (v.date.empty()) return false;
        break;
      case XValue::Type::Logical:
        break;
    }
  }
  // Reached only when every cross variable passed, so a check with no cross variables accepts
  // every case.
  return true;
}

// ---------------------------------------------------------------------------

RecordCountPanel ShowRecordCount(uint32_t keptRecords, uint32_t recordCount, bool filterActive,
                                 const std::string& filterExpression, const std::string& categoryFilterText) {
  // For example 120 kept out of 500 gives "120/500 records".
  std::string text = std::to_string(keptRecords) + "/" + std::to_string(recordCount) + " records";
  if (filterActive) {
    std::string filter = filterExpression;
    // The expression and the category filter are joined with " && " when both are present.
    if (!categoryFilterText.empty()) filter = filter.empty() ? categoryFilterText : filter + " && " + categoryFilterText;
    // An applied empty condition (the filter cleared) selects every case:
    // nothing to show in the brackets, so no empty "()".
    if (!filter.empty()) text += " (" + filter + ")";
  }
  // "&&" is how the panel's text spells a single "&".
  std::string shown;
  // Each "&&" pair is turned into one "&" and a lone "&" stays: "(A && B)" becomes "(A & B)", and
  // "&&&&" becomes "&&".
  for (size_t i = 0; i < text.size(); ++i) {
    shown += text[i];
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') ++i;
  }
  // The second text is the same text with one space on either side.
  return {shown, " " + shown + " "};
}

}  // namespace lexi
