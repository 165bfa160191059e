/*
 * Reads, writes, converts and backs up dictionary (category tree) files and exclusion lists, and
 * lists the files that match a mask. Stored paths are resolved ignoring letter case and kept in
 * their on-disk spelling. A tree save is refused when its own file failed to load or was changed
 * on disk since the load, and every write first checks permission. LoadDictionaryTree turns a
 * ".SUB" into a ".CAT", loads it, writes a ".~AT" backup and sets IncludeLevelMax. Exclusion edits
 * go through ReplaceInExclusionList: the file is read, the matcher skips words already covered,
 * and the file is sorted and saved only when it changed.
 */
#include "engine/DictionaryFiles.h"

#include <algorithm>
#include <unordered_set>
#include <unistd.h>

#include "engine/WordLists.h"
#include "platform/Cp1252.h"
#include "platform/PathLookup.h"

namespace fs = std::filesystem;

namespace lexi {

namespace dictfiles_detail {

// A path as shown in messages (cp1252).
std::string Shown(const fs::path& p) { return cp1252::FromUtf8(p.string()); }

// Position of the extension's dot in a stored path, or npos.
size_t ExtensionDot(std::string_view stored) {
  // Only a dot after the last '/' or '\' counts: "a.b/c" has no extension, while "Dict/en.CAT"
  // gives the dot's position.
  size_t slash = stored.find_last_of("/\\");
  size_t dot = stored.rfind('.');
  if (dot == std::string_view::npos) return dot;
  if (slash != std::string_view::npos && dot < slash) return std::string_view::npos;
  return dot;
}

bool SameFile(const fs::path& a, const fs::path& b) {
  // Empty paths never match. When both paths exist, fs::equivalent compares the files themselves;
  // otherwise their weakly canonical forms are compared.
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

bool WildMatchNoCase(std::string_view pattern, std::string_view text) {
  // Iterative "*" / "?" matching with one back-tracking point.
  size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
  auto same = [](char a, char b) {
    return cp1252::ToUpper(static_cast<unsigned char>(a)) == cp1252::ToUpper(static_cast<unsigned char>(b));
  };
  // Pattern "A*C" against "ABC": A matches and '*' records its position, then C fails on B, so the
  // star takes one more character and C matches.
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], text[t])))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The exclusion list in the order of the list box that shows it.
TS_StringList SortedExclusionList(const std::vector<std::string>& lines) {
  TS_StringList list;
  // The list accepts duplicates, so repeated lines survive the sort.
  list.SetDuplicates(Duplicates::Accept);
  list.SetSorted(true);
  list.BeginCounting();
  for (const auto& l : lines) list.Add(l);
  list.EndCounting();
  return list;
}

}  // namespace dictfiles_detail

std::string ReplaceExtension(std::string_view storedPath, std::string_view extension) {
  // "Dict/en.SUB" with ".CAT" gives "Dict/en.CAT". A path without an extension gets it appended,
  // and an empty extension removes the old one.
  size_t dot = dictfiles_detail::ExtensionDot(storedPath);
  std::string out(dot == std::string_view::npos ? storedPath : storedPath.substr(0, dot));
  out += extension;
  return out;
}

std::optional<fs::path> FindDictionaryFile(std::string_view storedPath) {
  // An empty path, a path not found, or one that is not a regular file gives nothing.
  if (storedPath.empty()) return std::nullopt;
  auto found = FindPathNoCase(storedPath);
  if (!found) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(*found, ec)) return std::nullopt;
  return found;
}

fs::path DictionarySiblingFile(std::string_view storedPath, std::string_view extension) {
  // Beside the file as it is spelt on disk, when it exists.
  auto existing = FindDictionaryFile(storedPath);
  std::string base = existing ? existing->string() : std::string(storedPath);
  std::string name = ReplaceExtension(base, extension);
  if (auto found = FindDictionaryFile(name)) return *found;
  return fs::path(NormalizeSeparators(name));
}

bool FolderOfFileWritable(const fs::path& file) {
  // A bare file name means the current folder. Both a write bit in the mode and access() for
  // writing and entering are needed.
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::error_code ec;
  const auto st = fs::status(folder, ec);
  if (ec || !fs::is_directory(st)) return false;
  constexpr auto anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  return (st.permissions() & anyWrite) != fs::perms::none && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

void CheckWritable(const fs::path& file) {
  std::error_code ec;
  auto st = fs::status(file, ec);
  // A file that does not exist passes, since it will be created.
  if (ec || !fs::exists(st)) return;
  constexpr auto anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((st.permissions() & anyWrite) == fs::perms::none || ::access(file.c_str(), W_OK) != 0)
    throw FileError("The file " + dictfiles_detail::Shown(file) + " is read-only and cannot be saved.");
}

void LoadCategoryTree(CategoryTree& tree, const fs::path& fileName) {
  // The inner catch turns any read failure into one message. The outer catch also covers SetLines:
  // it empties the tree, records the file with its last state flag set, and rethrows.
  try {
    std::error_code ec;
    std::string bytes;
    try {
      if (!fs::is_regular_file(fileName, ec)) throw FileError("not a file");
      bytes = ReadFileBytes(fileName);
    } catch (const FileError&) {
      throw FileError("Cannot read the dictionary file " + dictfiles_detail::Shown(fileName) + ".");
    }
    tree.SetLines(SplitLines(bytes), dictfiles_detail::Shown(fileName));
  } catch (...) {
    if (!tree.Empty()) tree.Clear();
    tree.SetFileState(fileName, false, true);
    throw;
  }
  tree.SetFileState(fileName, false, false);
}

void SaveCategoryTree(CategoryTree& tree, const fs::path& fileName) {
  // A save over the tree's own file is refused when that file failed to load, or when its disk
  // stamp differs from the one recorded at load.
  bool own = dictfiles_detail::SameFile(fileName, tree.FileName());
  if (own && tree.LoadFailed())
    throw FileError("The dictionary file " + dictfiles_detail::Shown(fileName) +
                    " could not be loaded, so it is not overwritten. Correct it or choose another file.");
  // Another program (a second window of this one) that saved the file since
  // the tree read it would lose its change to this save.
  if (own && !tree.LoadFailed() && StampOf(fileName) != tree.DiskStamp())
    throw FileError("The dictionary " + dictfiles_detail::Shown(fileName) +
                    " was changed by another program since it was loaded; reload it and repeat your change.");
  CheckWritable(fileName);
  // The file's bytes made in one piece: a large tree is saved without a
  // string per line.
  std::string bytes;
  for (const CategoryItem* it = tree.First(); it; it = CategoryTree::Next(it)) {
    // Each item is written as one TAB per level, its text, then CRLF: level 2 "DOG (1)" gives
    // "\t\tDOG (1)\r\n".
    bytes.append(static_cast<size_t>(it->Level()), '\t');
    bytes += it->Text();
    bytes += "\r\n";
  }
  WriteFileBytesAtomic(fileName, bytes);
  // Only a save to the tree's own file resets its state here.
  if (own) tree.SetFileState(tree.FileName(), false, false);
}

bool ReloadCategoryTreeIfChangedOnDisk(CategoryTree& tree) {
  // An edited tree is kept: its save then tells the user to reload.
  if (tree.FileName().empty() || tree.LoadFailed() || tree.Modified()) return false;
  const auto stamp = StampOf(tree.FileName());
  // A file that has gone, or whose stamp is unchanged, leaves the tree as it is. Only a changed
  // stamp reloads it.
  if (!stamp || stamp == tree.DiskStamp()) return false;
  LoadCategoryTree(tree, tree.FileName());
  return true;
}

bool SaveCategoryTreeIfChanged(CategoryTree& tree, const fs::path& fileName) {
  std::error_code ec;
  bool own = dictfiles_detail::SameFile(fileName, tree.FileName());
  // The tree's own file, when unmodified and present, is not written. Any other target is always
  // written, and the tree's state then names that file.
  if (own && !tree.Modified() && fs::exists(fileName, ec)) return false;
  SaveCategoryTree(tree, fileName);
  tree.SetFileState(fileName, false, false);
  return true;
}

int DictionaryLevelMax(const std::vector<std::string>& lines) {
  size_t deepest = 0;
  for (const auto& l : lines) {
    // Leading TABs give the depth. A line of only TABs counts all of them. No lines, or no TABs,
    // give 1.
    size_t tabs = l.find_first_not_of('\t');
    if (tabs == std::string::npos) tabs = l.size();
    deepest = std::max(deepest, tabs);
  }
  return 1 + static_cast<int>(deepest);
}

std::vector<std::string> ConvertSubLinesToCat(const std::vector<std::string>& subLines) {
  std::vector<std::string> out;
  std::optional<std::string> category;  // none before the first line
  // A ".SUB" line is "category TAB entry TAB weight". "ANIMALS\tDOG\t2" and "ANIMALS\tCAT\t1" give
  // "ANIMALS", "\tDOG (2)", "\tCAT (1)". Blank lines are skipped.
  for (const auto& line : subLines) {
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    size_t tab1 = line.find('\t');
    std::string_view rest = tab1 == std::string::npos ? std::string_view() : std::string_view(line).substr(tab1 + 1);
    size_t tab2 = rest.find('\t');
    std::string_view entry = rest.substr(0, tab2);
    std::string_view weight = tab2 == std::string_view::npos ? std::string_view() : rest.substr(tab2 + 1);
    // A new category line is written whenever the line does not start with the current category
    // followed by a TAB.
    if (!category || line.compare(0, category->size() + 1, *category + '\t') != 0) {
      category = line.substr(0, tab1);
      out.push_back(*category);
    }
    if (tab1 == std::string::npos) continue;  // a category without entries
    std::string cat = "\t";
    cat += entry;
    cat += " (";
    cat += weight;
    cat += ')';
    out.push_back(std::move(cat));
  }
  return out;
}

bool ConvertSubFileToCat(CategoryTree& tree, AnalysisOptions& options) {
  size_t dot = dictfiles_detail::ExtensionDot(options.ChangeL);
  // The stored extension must be exactly ".SUB", letter case included. Any other extension, or a
  // file that cannot be found, returns false, and the caller loads the file directly.
  if (dot == std::string::npos || std::string_view(options.ChangeL).substr(dot) != ".SUB") return false;
  auto sub = FindDictionaryFile(options.ChangeL);
  if (!sub) return false;
  std::vector<std::string> lines;
  try {
    lines = ReadTextLines(*sub);
  } catch (const FileError&) {
    throw FileError("Cannot read the dictionary file " + dictfiles_detail::Shown(*sub) + ".");
  }
  auto cat = ConvertSubLinesToCat(lines);
  std::string newChangeL = ReplaceExtension(options.ChangeL, ".CAT");
  fs::path target = DictionarySiblingFile(sub->string(), ".CAT");
  CheckWritable(target);
  WriteTextLines(target, cat);
  // ChangeL is switched to ".CAT" only after the converted file is written, and the tree is then
  // loaded from it.
  options.ChangeL = newChangeL;
  LoadCategoryTree(tree, target);
  return true;
}

bool LoadDictionaryTree(CategoryTree& tree, AnalysisOptions& options, bool makeBackup, UiServices& ui) {
  auto file = FindDictionaryFile(options.ChangeL);
  if (!file) {
    // A missing file turns categorisation off. IncludeLevelMax is set to 1 before the load, so a
    // failed load leaves it at 1.
    options.SubstitutionActive = false;
    return false;
  }
  options.IncludeLevelMax = 1;
  try {
    // A ".SUB" is converted before anything else, so that the tree and its
    // backup hold the dictionary in the ".CAT" form it is saved in.
    if (!ConvertSubFileToCat(tree, options)) LoadCategoryTree(tree, *file);
  } catch (const std::exception& e) {
    // Any load or conversion error is shown and turns categorisation off. The tree is left as
    // LoadCategoryTree left it.
    ui.ShowError(e.what());
    options.SubstitutionActive = false;
    return false;
  }
  // A file in a folder that cannot be written (a system-wide install) is
  // never saved over, so it needs no backup: nothing is written there.
  if (makeBackup && FolderOfFileWritable(tree.FileName())) {
    fs::path backup = DictionarySiblingFile(options.ChangeL, ".~AT");
    try {
      // The backup is readable by no more people than the dictionary.
      CheckWritable(backup);
      WriteTextLines(backup, tree.Lines(), tree.FileName());
    } catch (const std::exception& e) {
      // A failed backup is only reported; the load still succeeds.
      ui.ShowError("The backup " + dictfiles_detail::Shown(backup) + " was not written, so changes to the dictionary cannot be undone. " +
                   e.what());
    }
  }
  // 1 + the deepest level, as DictionaryLevelMax counts the file's TABs,
  // without making the lines again.
  int deepest = 0;
  for (const CategoryItem* it = tree.First(); it; it = CategoryTree::Next(it)) deepest = std::max(deepest, it->Level());
  // Levels run from 0, so a deepest level of 3 gives IncludeLevelMax 4, and IncludeLevel is
  // clamped to it.
  options.IncludeLevelMax = deepest + 1;
  if (options.IncludeLevel > options.IncludeLevelMax) options.IncludeLevel = options.IncludeLevelMax;
  return true;
}

// ---- Exclusion list ----

fs::path DefaultExclusionFile(const fs::path& programFolder) {
  // "Dict/Default.exc" is resolved under the program folder ignoring letter case.
  return ResolvePathNoCase(programFolder, "Dict/Default.exc");
}

std::vector<std::string> ReadExclusionFile(const fs::path& fileName) {
  std::error_code ec;
  // A missing file is an empty list. A file that exists but is not regular, or cannot be read,
  // throws.
  if (!fs::exists(fileName, ec)) return {};
  try {
    if (!fs::is_regular_file(fileName, ec)) throw FileError("not a file");
    return ReadTextLines(fileName);
  } catch (const FileError&) {
    throw FileError("Cannot read the exclusion list " + dictfiles_detail::Shown(fileName) + ".");
  }
}

bool SaveExclusionFile(const fs::path& fileName, const std::vector<std::string>& lines) {
  std::error_code ec;
  if (fs::is_regular_file(fileName, ec)) {
    try {
      // An unchanged file is not written, and the call returns false.
      if (ReadTextLines(fileName) == lines) return false;
    } catch (const FileError&) {
      // Unreadable: written below (or refused when read-only).
    }
  }
  CheckWritable(fileName);
  WriteTextLines(fileName, lines);
  return true;
}

void SaveExclusionBackup(std::string_view exclusionL, const std::vector<std::string>& lines) {
  fs::path backup = DictionarySiblingFile(exclusionL, ".~XC");
  // A backup is written only where the folder can be written. Its source is the list's file, or an
  // empty path when the list is missing.
  if (!FolderOfFileWritable(backup)) return;  // the list cannot be saved over there either
  CheckWritable(backup);
  WriteTextLines(backup, lines, FindDictionaryFile(exclusionL).value_or(fs::path()));
}

namespace dictfiles_detail {

fs::path ExclusionPath(std::string_view exclusionL) {
  // No chosen list throws. An existing file keeps its disk spelling; otherwise the normalised
  // stored path is used.
  if (exclusionL.empty()) throw FileError("No exclusion list file is chosen.");
  if (auto found = FindDictionaryFile(exclusionL)) return *found;
  return fs::path(NormalizeSeparators(exclusionL));
}

}  // namespace dictfiles_detail

std::vector<std::string> AddToExclusionList(std::string_view word, std::string_view exclusionL,
                                            ExclusionMatcher& matcher) {
  return AddListToExclusionList({std::string(word)}, exclusionL, matcher);
}

std::vector<std::string> AddListToExclusionList(const std::vector<std::string>& words,
                                                std::string_view exclusionL, ExclusionMatcher& matcher) {
  return ReplaceInExclusionList({}, words, exclusionL, matcher);
}

std::vector<std::string> ReplaceInExclusionList(std::string_view removed, const std::vector<std::string>& words,
                                                std::string_view exclusionL, ExclusionMatcher& matcher) {
  fs::path file = dictfiles_detail::ExclusionPath(exclusionL);
  std::vector<std::string> lines = ReadExclusionFile(file);
  bool changed = false;
  // The removed line is dropped only when it is not also among the words to add, and only its
  // first exact match.
  if (!removed.empty() && std::find(words.begin(), words.end(), removed) == words.end()) {
    const auto at = std::find(lines.begin(), lines.end(), removed);
    if (at != lines.end()) {
      lines.erase(at);
      changed = true;
    }
  }
  // The matcher is loaded with the remaining lines, so words that they already match are not
  // added.
  matcher.SetEntries(lines);
  std::vector<std::string> added;
  // A word given twice is added once.
  std::unordered_set<std::string_view> seen;
  for (const auto& w : words)
    if (!w.empty() && seen.insert(w).second && !matcher.Matches(w)) added.push_back(w);
  // Nothing added and nothing removed means no write at all. A removal alone saves the lines
  // without sorting them again.
  if (added.empty() && !changed) return lines;
  if (added.empty()) {
    SaveExclusionFile(file, lines);
    return lines;
  }
  lines.insert(lines.end(), added.begin(), added.end());
  lines = dictfiles_detail::SortedExclusionList(lines).Lines();
  SaveExclusionFile(file, lines);
  return lines;
}

std::vector<std::string> AddWordsToExclusionList(std::string_view text, std::string_view exclusionL,
                                                 ExclusionMatcher& matcher) {
  std::vector<std::string> lines;
  bool any = false;
  size_t i = 0;
  // Splits on single spaces. Empty pieces from doubled or edge spaces are skipped, and testing i
  // against the size lets the last piece through.
  while (i <= text.size()) {
    size_t sp = text.find(' ', i);
    if (sp == std::string_view::npos) sp = text.size();
    std::string_view piece = text.substr(i, sp - i);
    if (!piece.empty()) {
      // Each word is a full read, match and save of the file. The lines returned by the last one
      // are kept.
      lines = AddToExclusionList(piece, exclusionL, matcher);
      any = true;
    }
    i = sp + 1;
  }
  // Text with no word still returns the file's lines, and throws when no list is chosen.
  if (!any) lines = ReadExclusionFile(dictfiles_detail::ExclusionPath(exclusionL));
  return lines;
}

std::string ListFileNames(std::string_view mask) {
  std::string m = NormalizeSeparators(mask);
  size_t slash = m.rfind('/');
  // The mask is split at its last '/'. "/x" gives the folder "/", and no slash at all gives the
  // current folder.
  std::string folder = slash == std::string::npos ? "." : m.substr(0, slash == 0 ? 1 : slash);
  std::string pattern = slash == std::string::npos ? m : m.substr(slash + 1);
  auto dir = FindPathNoCase(folder);
  std::vector<std::string> names;
  std::error_code ec;
  if (dir && fs::is_directory(*dir, ec)) {
    for (const auto& e : fs::directory_iterator(*dir, ec)) {
      std::error_code ec2;
      if (!e.is_regular_file(ec2)) continue;
      std::string name = cp1252::FromUtf8(e.path().filename().string());
      if (!dictfiles_detail::WildMatchNoCase(pattern, name)) continue;
      // Matching file names are kept in cp1252, without their extension.
      names.push_back(ReplaceExtension(name, ""));
    }
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    std::string ua = cp1252::ToUpper(a), ub = cp1252::ToUpper(b);
    // The sort ignores letter case and breaks ties by exact bytes, so "De.exc" and "en.EXC" give
    // "De\ten".
    return ua != ub ? ua < ub : a < b;
  });
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += '\t';
    out += names[i];
  }
  return out;
}

}  // namespace lexi
