/*
 * Keeps the settings a dictionary carries in its ".NFO" ini file beside it: which analysis options
 * it locks and their values, a description shown on opening, per-category descriptions and lock
 * marks, and the folders left expanded. LoadDictInfo reads the file into file_ and the member
 * containers, and ApplyDictInfo copies the locked option values into a set of options.
 * SaveDictInfo rebuilds the ini from the members on top of the file's current text, so keys it
 * does not write survive. Category keys are compared ignoring cp1252 letter case. Description keys
 * carry no leading backslash, while lock keys carry one.
 */
#include "engine/DictionaryInfo.h"

#include <algorithm>

#include "engine/DictionaryFiles.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace lexi {

namespace dictinfo_detail {

// Section names of the .NFO ini; kOptions names the section holding the option values that the
// locks enforce.
constexpr const char* kProtection = "PROTECTION";
constexpr const char* kDescription = "DESCRIPTION";
constexpr const char* kOptions = "Lexitune";
constexpr const char* kCategories = "CATEGORIES";
constexpr const char* kLocked = "LOCKED";
constexpr const char* kOpenFolders = "OPEN FOLDERS";
// Stands for a line break between Description lines in the single-line TEXT value.
constexpr const char* kLineBreak = "^p";
constexpr char kPilcrow = '\xB6';  // a line break inside a category description

// Pairs a PROTECTION key with the DictionaryLocks member it sets, so reading and writing walk the
// same table.
struct LockKey {
  const char* key;
  bool DictionaryLocks::*flag;
};
const LockKey kLockKeys[] = {
    {"Stemming", &DictionaryLocks::Stemming},
    {"Exclusion List", &DictionaryLocks::ExclusionList},
    {"Include Level", &DictionaryLocks::IncludeLevel},
    {"Overlap", &DictionaryLocks::Overlap},
    {"Category only", &DictionaryLocks::CategoryOnly},
    {"Exclude word", &DictionaryLocks::ExcludeWord},
    {"Process numeric", &DictionaryLocks::ProcessNumeric},
    {"Valid char", &DictionaryLocks::ValidChar},
    {"Case sensitive", &DictionaryLocks::CaseSensitive},
    {"Exclusion", &DictionaryLocks::Exclusion},
    {"Inclusion", &DictionaryLocks::Inclusion},
};

// Non-overlapping replacement, scanning left to right: "a^pb^p" with "^p" to "\n" gives "a\nb\n".
// Callers pass a non-empty `from`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  size_t i = 0;
  for (;;) {
    size_t at = text.find(from, i);
    if (at == std::string_view::npos) break;
    out.append(text.substr(i, at - i));
    out.append(to);
    i = at + from.size();
  }
  out.append(text.substr(i));
  return out;
}

// Keeps empty pieces: "a^pb^p" gives "a", "b", ""; text without the separator gives itself alone.
std::vector<std::string> SplitAt(std::string_view text, std::string_view sep) {
  std::vector<std::string> parts;
  size_t i = 0;
  for (;;) {
    size_t at = text.find(sep, i);
    if (at == std::string_view::npos) break;
    parts.emplace_back(text.substr(i, at - i));
    i = at + sep.size();
  }
  parts.emplace_back(text.substr(i));
  return parts;
}

// The ini file, read whole; nothing when it exists but cannot be read.
std::optional<IniFile> ReadIni(const fs::path& file) {
  // No .NFO name and a missing file both give an empty ini, so both read as all defaults; only a
  // present but unreadable file gives nothing.
  if (file.empty()) return IniFile();
  std::error_code ec;
  if (!fs::exists(file, ec)) return IniFile();
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  try {
    return IniFile::Load(file);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

// Writes the ini when its text differs from `before`; false on failure. A
// new file is readable by no more people than the dictionary it describes;
// an existing one keeps its own bits.
bool WriteIniIfChanged(const IniFile& ini, const std::string& before, const fs::path& file,
                       const fs::path& dictionary) {
  std::string bytes = ini.ToBytes();
  // Unchanged text counts as success without touching the disk, so an empty ini never creates a
  // missing file.
  if (bytes == before) return true;
  try {
    // A read-only .NFO throws here and so yields false rather than being replaced.
    CheckWritable(file);
    std::error_code ec;
    WriteFileBytesAtomic(file, bytes, fs::exists(file, ec) ? fs::path() : dictionary);
    return true;
  } catch (const FileError&) {
    return false;
  }
}

// True when `path` is `prefix` or lies below it.
bool IsSameOrBelow(std::string_view path, std::string_view prefix) {
  // The lists ignore letter case, so the paths are compared the same way.
  if (path.size() < prefix.size() ||
      cp1252::ToUpper(path.substr(0, prefix.size())) != cp1252::ToUpper(prefix))
    return false;
  // After a case-insensitive prefix match, the next character must start a new path component:
  // with prefix "A\B", "A\B" and "A\B\C" match but "A\BC" does not.
  return path.size() == prefix.size() || path[prefix.size()] == '\\' ||
         (!prefix.empty() && prefix.back() == '\\');
}

}  // namespace dictinfo_detail

// Orders by cp1252 upper case byte by byte, with a shorter prefix first: "abc" < "ABD" and "ab" <
// "ABC". Strings equal once upper-cased are equivalent, so maps and sets keyed by this ignore
// letter case.
bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = cp1252::ToUpper(static_cast<unsigned char>(a[i]));
    unsigned char y = cp1252::ToUpper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// Every member is reset first, so a dictionary without a .NFO, or with one that cannot be read,
// gets defaults rather than the previous dictionary's settings.
void TDictInfo::LoadDictInfo(std::string_view changeL) {
  descriptions_.clear();
  locked_.clear();
  Locks = DictionaryLocks();
  ShowDescription = false;
  Description.clear();
  DictionaryInfoFile = changeL.empty() ? fs::path() : DictionarySiblingFile(changeL, ".NFO");
  // Kept so that a new .NFO is created with the dictionary's own permission bits.
  DictionaryFile = changeL.empty() ? fs::path() : FindDictionaryFile(changeL).value_or(fs::path());
  auto ini = dictinfo_detail::ReadIni(DictionaryInfoFile);
  file_ = ini ? std::move(*ini) : IniFile();

  // A lock absent from PROTECTION reads as unlocked.
  for (const auto& k : dictinfo_detail::kLockKeys) Locks.*k.flag = file_.ReadBool(dictinfo_detail::kProtection, k.key, false);
  ShowDescription = file_.ReadBool(dictinfo_detail::kDescription, "Show", false);
  std::string text = file_.ReadString(dictinfo_detail::kDescription, "TEXT", "");
  if (!text.empty()) Description = dictinfo_detail::SplitAt(text, dictinfo_detail::kLineBreak);

  for (const auto& kv : file_.ReadSectionValues(dictinfo_detail::kCategories)) {
    size_t eq = kv.find('=');
    std::string key = kv.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : kv.substr(eq + 1);
    // Only the text before the first TAB is a category's description.
    value = value.substr(0, value.find('\t'));
    // emplace keeps the first of two keys that differ only in letter case.
    descriptions_.emplace(key, dictinfo_detail::ReplaceAll(value, std::string_view(&dictinfo_detail::kPilcrow, 1), "\r\n"));
  }
  // Only the key names in LOCKED count; their values are ignored.
  for (const auto& key : file_.ReadSection(dictinfo_detail::kLocked)) locked_.insert(key);
}

// Only locked options are taken from the file. Level, stemming, exclusion and characters fall back
// to the current value when the key is missing; the others fall back to fixed defaults, such as
// "Last Category" true and "Case sensitive" false.
AnalysisOptions TDictInfo::ApplyDictInfo(const AnalysisOptions& current) const {
  AnalysisOptions o = current;
  const IniFile& f = file_;
  if (Locks.IncludeLevel)
    o.IncludeLevel = std::clamp(f.ReadInteger(dictinfo_detail::kOptions, "Level", o.IncludeLevel), 1, std::max(1, o.IncludeLevelMax));
  if (Locks.Stemming) o.StemmingActive = f.ReadBool(dictinfo_detail::kOptions, "Stemming", o.StemmingActive);
  // One lock covers both the exclusion switch and the list file.
  if (Locks.ExclusionList) {
    o.ExclusionActive = f.ReadBool(dictinfo_detail::kOptions, "Exclusion", o.ExclusionActive);
    o.ExclusionL = f.ReadString(dictinfo_detail::kOptions, "Exclusion List", o.ExclusionL);
  }
  if (Locks.CategoryOnly) o.CatOnly = f.ReadBool(dictinfo_detail::kOptions, "Last Category", true);
  if (Locks.ProcessNumeric) o.ProcessNumeric = f.ReadBool(dictinfo_detail::kOptions, "Process Numeric", false);
  if (Locks.ExcludeWord) o.ExcludeCName = f.ReadBool(dictinfo_detail::kOptions, "Exclude Category Names", true);
  if (Locks.ValidChar) o.ValidChar2 = f.ReadString(dictinfo_detail::kOptions, "Characters", o.ValidChar2);
  if (Locks.CaseSensitive) o.CaseSensitive = f.ReadBool(dictinfo_detail::kOptions, "Case sensitive", false);
  // Overlaps belong to the dictionary, locked or not.
  o.Overlap = f.ReadBool(dictinfo_detail::kOptions, "Overlap", false);
  return o;
}

void TDictInfo::LoadDictInfo(AnalysisOptions& options, UiServices& ui) {
  // Reads the .NFO of ChangeL before overlaying its locked values, so ChangeL must already name
  // the newly opened dictionary.
  LoadDictInfo(options.ChangeL);
  options = ApplyDictInfo(options);
  // Lines are joined with LF for the message; a description made only of empty lines shows
  // nothing.
  if (ShowDescription && !Description.empty()) {
    std::string text;
    for (size_t i = 0; i < Description.size(); ++i) {
      if (i) text += '\n';
      text += Description[i];
    }
    if (!text.empty()) ui.ShowInformation(text);
  }
}

// False when there is no .NFO name, when an existing file is not a regular file or cannot be read,
// or when writing fails.
bool TDictInfo::SaveDictInfo(bool saveOpenFolders, const AnalysisOptions& options, const CategoryTree* tree) {
  if (DictionaryInfoFile.empty()) return false;
  std::string before;
  std::error_code ec;
  if (fs::exists(DictionaryInfoFile, ec)) {
    try {
      if (!fs::is_regular_file(DictionaryInfoFile, ec)) return false;
      before = ReadFileBytes(DictionaryInfoFile);
    } catch (const FileError&) {
      return false;  // never replace a file whose other contents cannot be kept
    }
  }
  // Built on the file's current text, so keys this code does not write, and OPEN FOLDERS when it
  // is not saved, stay as they were.
  IniFile ini(before);

  for (const auto& k : dictinfo_detail::kLockKeys) ini.WriteBool(dictinfo_detail::kProtection, k.key, Locks.*k.flag);
  ini.WriteBool(dictinfo_detail::kDescription, "Show", ShowDescription);
  std::string text;
  for (size_t i = 0; i < Description.size(); ++i) {
    if (i) text += dictinfo_detail::kLineBreak;
    text += Description[i];
  }
  ini.WriteString(dictinfo_detail::kDescription, "TEXT", text);

  // Every option is written whether locked or not; ApplyDictInfo reads back only the locked ones
  // and never reads "Stemming type".
  ini.WriteInteger(dictinfo_detail::kOptions, "Level", options.IncludeLevel);
  ini.WriteBool(dictinfo_detail::kOptions, "Stemming", options.StemmingActive);
  ini.WriteString(dictinfo_detail::kOptions, "Stemming type", options.StemmingList);
  ini.WriteBool(dictinfo_detail::kOptions, "Exclusion", options.ExclusionActive);
  ini.WriteString(dictinfo_detail::kOptions, "Exclusion List", options.ExclusionL);
  ini.WriteBool(dictinfo_detail::kOptions, "Last Category", options.CatOnly);
  ini.WriteBool(dictinfo_detail::kOptions, "Process Numeric", options.ProcessNumeric);
  ini.WriteBool(dictinfo_detail::kOptions, "Exclude Category Names", options.ExcludeCName);
  ini.WriteString(dictinfo_detail::kOptions, "Characters", options.ValidChar2);
  ini.WriteBool(dictinfo_detail::kOptions, "Case sensitive", options.CaseSensitive);
  ini.WriteBool(dictinfo_detail::kOptions, "Overlap", options.Overlap);

  // Sections are erased first so that categories removed from the members also leave the file.
  ini.EraseSection(dictinfo_detail::kCategories);
  for (const auto& [path, desc] : descriptions_)
    ini.WriteString(dictinfo_detail::kCategories, path, dictinfo_detail::ReplaceAll(desc, "\r\n", std::string_view(&dictinfo_detail::kPilcrow, 1)));
  ini.EraseSection(dictinfo_detail::kLocked);
  for (const auto& path : locked_) ini.WriteInteger(dictinfo_detail::kLocked, path, 1);

  if (saveOpenFolders && tree) {
    ini.EraseSection(dictinfo_detail::kOpenFolders);
    std::string folders;
    for (const CategoryItem* it = tree->First(); it; it = CategoryTree::Next(it))
      if (it->HasChildren() && it->Expanded()) folders += "\t" + it->FullPath();
    if (!folders.empty()) ini.WriteString(dictinfo_detail::kOpenFolders, "F", folders + "\t");
  }
  bool ok = dictinfo_detail::WriteIniIfChanged(ini, before, DictionaryInfoFile, DictionaryFile);
  // file_ takes the new contents only once they are written, so ApplyDictInfo sees what was saved.
  if (ok) file_ = std::move(ini);
  return ok;
}

// Restores expansion from the recorded OPEN FOLDERS, then erases that record from the file so it
// applies once. An unreadable file or a missing record leaves the tree untouched.
void TDictInfo::SetOpenFolders(CategoryTree& tree) {
  auto ini = dictinfo_detail::ReadIni(DictionaryInfoFile);
  if (!ini) return;
  auto f = ini->Read(dictinfo_detail::kOpenFolders, "F");
  if (!f) return;
  // Each recorded path stands between TABs (the value's outer TABs are
  // trimmed when it is read, so they are put back).
  std::string folders = "\t" + *f + "\t";
  // All folders are collapsed first, so only the recorded ones end up open.
  tree.SetAllExpanded(false);
  for (CategoryItem* it = tree.First(); it; it = CategoryTree::Next(it))
    if (it->HasChildren() && folders.find("\t" + it->FullPath() + "\t") != std::string::npos)
      tree.SetExpanded(it, true);
  // The comparison is against the re-serialized ini, so a write happens only because the section
  // was removed.
  std::string before = ini->ToBytes();
  ini->EraseSection(dictinfo_detail::kOpenFolders);
  dictinfo_detail::WriteIniIfChanged(*ini, before, DictionaryInfoFile, DictionaryFile);
}

std::string TDictInfo::GetCategoryDescription(std::string_view category) const {
  auto it = descriptions_.find(std::string(category));
  return it == descriptions_.end() ? std::string() : it->second;
}

// emplace does not overwrite an existing key, so the old entry is erased first, even when it is
// spelled in another case. The new spelling then becomes the key.
void TDictInfo::SetCategoryDescription(std::string_view category, std::string_view text) {
  DeleteCategoryDescription(category);
  descriptions_.emplace(std::string(category), std::string(text));
}

void TDictInfo::DeleteCategoryDescription(std::string_view category) { descriptions_.erase(std::string(category)); }

// Description keys drop one leading backslash: "\Emotion\Joy" gives "Emotion\Joy".
std::string DescriptionKey(std::string_view path) {
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  return std::string(path);
}

// Lock keys carry exactly one leading backslash: "Emotion\Joy" gives "\Emotion\Joy".
std::string MarkKey(std::string_view path) {
  if (!path.empty() && path.front() == '\\') return std::string(path);
  return "\\" + std::string(path);
}

// Moves the descriptions and lock marks of oldPath, and of everything below it, under newPath. It
// then saves the .NFO without changing its open folders.
bool TDictInfo::RenameCategoryDescriptions(std::string_view oldPath, std::string_view newPath,
                                           const AnalysisOptions& options) {
  auto rename = [](const std::string& path, const std::string& from, const std::string& to) {
    // Renaming "Emotion\Joy" to "Emotion\Delight" turns "Emotion\Joy\Glad" into
    // "Emotion\Delight\Glad"; other paths stay as they are.
    return dictinfo_detail::IsSameOrBelow(path, from) ? to + path.substr(from.size()) : path;
  };
  const std::string oldDesc = DescriptionKey(oldPath), newDesc = DescriptionKey(newPath);
  std::map<std::string, std::string, NoCaseLess> descriptions;
  // When a renamed key meets an existing one that is equal ignoring case, the entry that comes
  // later in key order wins.
  for (auto& [path, desc] : descriptions_) descriptions[rename(path, oldDesc, newDesc)] = desc;
  descriptions_ = std::move(descriptions);
  const std::string oldMark = MarkKey(oldPath), newMark = MarkKey(newPath);
  std::set<std::string, NoCaseLess> locked;
  // Lock keys merge in a set, so keys that collide simply collapse into one.
  for (const auto& path : locked_) locked.insert(rename(path, oldMark, newMark));
  locked_ = std::move(locked);
  return SaveDictInfo(false, options);
}

// The lookup ignores letter case.
bool TDictInfo::IsCategoryLocked(std::string_view category) const {
  return locked_.count(std::string(category)) != 0;
}

void TDictInfo::SetCategoryLocked(std::string_view category, bool locked) {
  if (locked)
    locked_.insert(std::string(category));
  else
    locked_.erase(std::string(category));
}

// Each line is "path TAB description", in case-insensitive key order; a description may contain
// CRLF.
std::vector<std::string> TDictInfo::CategoryDescriptions() const {
  std::vector<std::string> lines;
  for (const auto& [path, desc] : descriptions_) lines.push_back(path + "\t" + desc);
  return lines;
}

// In case-insensitive key order.
std::vector<std::string> TDictInfo::LockedCategories() const { return {locked_.begin(), locked_.end()}; }

}  // namespace lexi
