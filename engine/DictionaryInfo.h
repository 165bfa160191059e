#pragma once
// The dictionary information file "<name>.NFO" beside a categorization
// dictionary (ini format): the dictionary's description, a description per
// category, the locked (unbreakable) categories, the analysis options that
// belong to the dictionary, the locks that fix some of those options or
// protect the dictionaries against changes, and the folders of the tree that
// were open.
//
// `TDictInfo` holds what the "Information" dialog edits; the window shows it
// and applies the locks to its controls. Reading and writing the file never
// fails loudly: a missing or unreadable file reads as empty, and a save that
// cannot write leaves the file as it was.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/CategoryTree.h"
#include "engine/UiServices.h"
#include "platform/IniFile.h"

namespace lexi {

// Section "PROTECTION".
struct DictionaryLocks {
  bool Stemming = false;        // "Stemming"
  bool ExclusionList = false;   // "Exclusion List"
  bool IncludeLevel = false;    // "Include Level" ("Level of analysis")
  bool Overlap = false;         // "Overlap"
  bool CategoryOnly = false;    // "Category only" ("Categories only")
  bool ExcludeWord = false;     // "Exclude word" ("Exclude words equal to category name")
  bool ProcessNumeric = false;  // "Process numeric" ("Inclusion of numeric characters")
  bool ValidChar = false;       // "Valid char" ("Valid characters")
  bool CaseSensitive = false;   // "Case sensitive" ("Case sensitivity")
  bool Exclusion = false;       // "Exclusion": "Prevent changes to exclusion list"
  bool Inclusion = false;       // "Inclusion": "Prevent changes to categorization dictionary (inclusion list)"
  bool operator==(const DictionaryLocks&) const = default;
};

// Orders cp1252 texts regardless of letter case, as ini keys match.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// The two shapes a category path takes in the information file. A category
// B under the top-level A: its description is kept under "A\B" (the shape
// the compile's keyword keys and the description readers use), its
// unbreakable mark under the full path "\A\B" (the shape the compile looks
// marks up by). Each takes a path of either shape.
std::string DescriptionKey(std::string_view path);
std::string MarkKey(std::string_view path);

class TDictInfo {
 public:
  // ChangeL with the extension ".NFO" (found regardless of letter case);
  // fixed at each LoadDictInfo.
  std::filesystem::path DictionaryInfoFile;
  // The dictionary file itself, when it exists: a new information file
  // takes its permission bits.
  std::filesystem::path DictionaryFile;
  DictionaryLocks Locks;
  bool ShowDescription = false;               // "Show dictionary description upon opening"
  std::vector<std::string> Description;       // the description memo, by lines

  // Reads the information file of the dictionary `changeL` (everything
  // empty, no locks, when it is missing or unreadable).
  void LoadDictInfo(std::string_view changeL);
  // The options as the information file just read sets them: each locked
  // option taken from section "Lexitune", and "Overlap" always (default
  // False).
  AnalysisOptions ApplyDictInfo(const AnalysisOptions& current) const;
  // The whole opening of a dictionary's information: LoadDictInfo for
  // options.ChangeL, ApplyDictInfo, and the description in an information
  // box when "Show" is set and it is not empty.
  void LoadDictInfo(AnalysisOptions& options, UiServices& ui);

  // Writes the information file: locks, description, the dictionary's
  // options from `options`, category descriptions and locked categories;
  // with saveOpenFolders also the expanded folders of `tree`. Keeps whatever
  // else the file holds, and writes only when something changed. False when
  // the file could not be written (the caller may ignore it).
  bool SaveDictInfo(bool saveOpenFolders, const AnalysisOptions& options, const CategoryTree* tree = nullptr);
  // Expands the folders recorded in "OPEN FOLDERS" (after collapsing the
  // whole tree) and removes that section from the file. Nothing happens
  // when none is recorded.
  void SetOpenFolders(CategoryTree& tree);

  // Category descriptions, keyed by category path; texts may hold CRLF.
  std::string GetCategoryDescription(std::string_view category) const;
  void SetCategoryDescription(std::string_view category, std::string_view text);
  void DeleteCategoryDescription(std::string_view category);
  // Moves the descriptions and marks of the category oldPath and of every
  // category below it ("\" or the end after it, so FOODSTUFF stays when
  // FOOD moves) to newPath, each list in its own shape (the paths may be
  // given in either), then saves the file (without open folders); false
  // when it could not be written.
  bool RenameCategoryDescriptions(std::string_view oldPath, std::string_view newPath,
                                  const AnalysisOptions& options);
  bool IsCategoryLocked(std::string_view category) const;
  void SetCategoryLocked(std::string_view category, bool locked);

  // The lists as lines: "path TAB description", and the locked paths; both
  // sorted regardless of letter case.
  std::vector<std::string> CategoryDescriptions() const;
  std::vector<std::string> LockedCategories() const;

 private:
  std::map<std::string, std::string, NoCaseLess> descriptions_;
  std::set<std::string, NoCaseLess> locked_;
  IniFile file_;  // the file as last read, for its option values
};

}  // namespace lexi
