#pragma once
// The dictionary files: the categorization dictionary ".CAT" (one tree item
// per line, depth = leading TABs), the legacy ".SUB" (category TAB entry TAB
// weight) converted on opening, the exclusion list ".EXC" (one word, pattern
// or "_"-joined phrase per line), and the backups ".~AT" and ".~XC" taken
// when a dictionary is opened. All are cp1252 text written with CRLF.
//
// Saving writes a temporary file and renames it over the old one. A file
// that is marked read-only is never replaced: saving it is an error, while
// opening and reading it are not.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/CategoryTree.h"
#include "engine/UiServices.h"
#include "platform/TextFile.h"

namespace lexi {

// `storedPath` (as held in ChangeL or ExclusionL) with its extension
// replaced by `extension` (".NFO", ".~AT", ...), or added when it has none.
std::string ReplaceExtension(std::string_view storedPath, std::string_view extension);
// The file of that name beside the file `storedPath` names: the existing
// one whatever its letter case, else the name made from the stored path's
// spelling on disk (for a file to be created).
std::filesystem::path DictionarySiblingFile(std::string_view storedPath, std::string_view extension);
// The existing file named by a stored path, found regardless of letter case.
std::optional<std::filesystem::path> FindDictionaryFile(std::string_view storedPath);

// Whether files can be made in the folder of `file` (it has a write
// permission bit and this process may write there).
bool FolderOfFileWritable(const std::filesystem::path& file);
// Throws FileError when `file` exists and is marked read-only (no write
// permission bit set, or not writable by this process).
void CheckWritable(const std::filesystem::path& file);

// Replaces the tree by the file's items: every item checked and collapsed,
// the first selected. Throws FileError when the file cannot be read and
// CategoryTreeError when it is not a valid tree (the message names the file
// and the line); the tree is then empty and remembers that this file failed
// to load, so it is never saved over it.
void LoadCategoryTree(CategoryTree& tree, const std::filesystem::path& fileName);
// Writes the tree, one line per item. Throws FileError when the file is
// read-only or cannot be written, or when it is the file the tree failed to
// load, or when another program changed the tree's own file since the tree
// loaded or saved it (the tree is left as it is). Saving to the tree's own
// file clears its modified mark.
void SaveCategoryTree(CategoryTree& tree, const std::filesystem::path& fileName);
// Saves the tree as the dictionary `fileName` only when it changed: edited
// since it was loaded or saved, loaded from another file, or the file is
// missing. True when it wrote the file.
bool SaveCategoryTreeIfChanged(CategoryTree& tree, const std::filesystem::path& fileName);

// Reads the tree's own file again when it changed on disk since the tree
// loaded or saved it (an edit made outside the program), so that a save
// never reverts that edit. A tree edited since is not read again (its save
// is refused instead). True when it read the file; throws like
// LoadCategoryTree.
bool ReloadCategoryTreeIfChangedOnDisk(CategoryTree& tree);

// 1 + the largest number of leading TABs of any line (1 for no lines): the
// maximum of the level box.
int DictionaryLevelMax(const std::vector<std::string>& lines);

// The ".CAT" lines of ".SUB" lines: each category on a line of its own
// when it starts, each entry as TAB + entry + " (" + weight + ")". Blank
// lines are skipped.
std::vector<std::string> ConvertSubLinesToCat(const std::vector<std::string>& subLines);
// When ChangeL ends in ".SUB" exactly (letter case counts: a ".sub" file is
// taken as it is), writes the converted dictionary to the ".CAT" of the same
// name (replacing it), points ChangeL at it and loads it into the tree.
// True when it converted. Throws like LoadCategoryTree and SaveCategoryTree.
bool ConvertSubFileToCat(CategoryTree& tree, AnalysisOptions& options);

// Opens the dictionary named in options.ChangeL into the tree: converts a
// ".SUB", writes the ".~AT" backup when makeBackup, and sets the level
// box's maximum (IncludeLevelMax) to the dictionary's depth, lowering
// IncludeLevel to it when above. A missing file unchecks categorization
// (SubstitutionActive) without a message and leaves the tree as it was. A
// file that cannot be read or is not a valid tree is reported through `ui`,
// leaves the tree empty and unchecks categorization. True when loaded.
bool LoadDictionaryTree(CategoryTree& tree, AnalysisOptions& options, bool makeBackup, UiServices& ui);

// ---- Exclusion list ----

// The default exclusion list "Dict/Default.exc" under the program folder.
std::filesystem::path DefaultExclusionFile(const std::filesystem::path& programFolder);

// The lines of an exclusion list file; nothing for a missing file. Throws
// FileError when the file exists but cannot be read.
std::vector<std::string> ReadExclusionFile(const std::filesystem::path& fileName);
// Writes the lines when they differ from the file's; true when written.
// Throws FileError when the file is read-only or cannot be written.
bool SaveExclusionFile(const std::filesystem::path& fileName, const std::vector<std::string>& lines);
// Writes the exclusion list as it was opened to its ".~XC" backup; nothing
// in a folder that cannot be written.
void SaveExclusionBackup(std::string_view exclusionL, const std::vector<std::string>& lines);

// Whether a word is already covered by an exclusion list, with wildcards and
// phrases on. The dictionary compile provides the real matching.
class ExclusionMatcher {
 public:
  virtual ~ExclusionMatcher() = default;
  // Prepares matching against these entries (the file's lines, as read).
  virtual void SetEntries(const std::vector<std::string>& entries) = 0;
  virtual bool Matches(std::string_view word) const = 0;
};

// The exclusion list functions re-read the file named in ExclusionL, add
// what the list does not cover yet, and save the file (sorted in the user
// locale's order, as the list box shows it) only when something was added.
// Each returns the list as it now stands, for the list box. A missing file
// starts an empty list; a file that exists but cannot be read throws
// FileError (and nothing is written).
std::vector<std::string> AddToExclusionList(std::string_view word, std::string_view exclusionL,
                                            ExclusionMatcher& matcher);
std::vector<std::string> AddListToExclusionList(const std::vector<std::string>& words,
                                                std::string_view exclusionL, ExclusionMatcher& matcher);
// The same with the line `removed` taken out first (unless it is one of
// the words): one read and at most one save.
std::vector<std::string> ReplaceInExclusionList(std::string_view removed, const std::vector<std::string>& words,
                                                std::string_view exclusionL, ExclusionMatcher& matcher);
// Splits the text at spaces and adds each piece.
std::vector<std::string> AddWordsToExclusionList(std::string_view text, std::string_view exclusionL,
                                                 ExclusionMatcher& matcher);

// The names, without extension, of the files that match `mask` (a folder
// and a file pattern with "*" and "?", letter case ignored), joined by TAB,
// sorted regardless of letter case; empty when none.
std::string ListFileNames(std::string_view mask);

}  // namespace lexi
