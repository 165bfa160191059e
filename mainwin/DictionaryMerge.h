#pragma once
// "Merge": chosen categories of another dictionary file added to the
// current one. The user ticks categories of the other file in the category
// selection dialog; their entries are added under the current dictionary's
// category of the same name (made when there is none), unless the current
// dictionary file already holds the word, and the tree is saved once.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/CategoryTree.h"

namespace lexi {

class MainSession;

inline constexpr std::string_view kMergeIntoItself = "Cannot append a dictionary to itself!";
// Added to the error of a save that failed after the merge's message.
inline constexpr std::string_view kMergeNotSaved = "Nothing was merged.";
inline constexpr std::string_view kMergeFilter = "Categorization list|*.CAT;*.SUB";

// The entries the current dictionary file holds: each entry's word (the text
// before " (" without its TABs) and each category line with "#" in front, so
// that it never equals a word, mapped to the category path of its first line
// ("\" for the top level).
class KnownEntries {
 public:
  explicit KnownEntries(const std::vector<std::string>& lines);
  bool Contains(const std::string& word) const { return paths_.count(word) != 0; }
  // The category path of the known word's first line.
  const std::string& PathOf(const std::string& word) const { return paths_.at(word); }

 private:
  std::unordered_map<std::string, std::string> paths_;
};

// The lines of a dictionary file chosen for a merge: a ".SUB" (any letter
// case) converted as when it is opened. Throws FileError when the file
// cannot be read and CategoryTreeError (naming the file and the line) when
// the lines are not a tree, or are not one once the entry lines (those
// holding "(") are dropped; the line named is the file's own (none for a
// ".SUB", whose converted lines are not the file's).
std::vector<std::string> ReadMergeLines(const std::filesystem::path& file);

struct MergeResult {
  size_t EntriesAdded = 0;
  size_t CategoriesAdded = 0;
  // entry + "  in  " + its category path in the merged file + "  already
  // in  " + the category path of the known entry.
  std::vector<std::string> Duplicates;
  // Every item the merge added, in the order added (to take them out again).
  std::vector<CategoryItem*> Added;
};

// Walks the merged file's items in order. A category whose full path is
// chosen finds the first item of `current` with its text, or is added (as
// the last child of the first item whose text is its parent's text; at the
// top level for a top-level category or when no item has that text). An
// entry whose category path is chosen is added as the last child of that
// category's place in `current` unless its word is known. An item that
// would lie deeper than kMaxTreeDepth throws CategoryTreeError after the
// items added before are taken out again: `current` stays as it was.
MergeResult MergeCategories(CategoryTree& current, const CategoryTree& merged,
                            const std::unordered_set<std::string>& chosen, const KnownEntries& known);

// "n item(s) and m categorie(s) added.", with CRLF + "d duplicated item(s)
// ignored." when duplicates were noted.
std::string MergeMessage(const MergeResult& result);

// The merge command over the session's tree and dictionary file.
class DictionaryMerge {
 public:
  struct Window {
    // Shows the selection dialog with the category lines of the chosen file
    // (named for messages); the full paths of its ticked items, or nothing
    // when cancelled.
    std::function<std::optional<std::unordered_set<std::string>>(const std::vector<std::string>& lines,
                                                                 const std::string& fileName)>
        SelectCategories;
    // Hides the suggested-words dialog when it is visible. Left empty until
    // that dialog exists.
    std::function<void()> HideSuggestedWords;
    // Saves the tree to its file and fixes the level box's limit; false
    // when the file was not written, after an error ending with the note.
    // Empty: a plain save.
    std::function<bool(std::string_view failureNote)> SaveTree;
  };
  DictionaryMerge(MainSession& session, Window window);

  // `TForm1.MergeBtnClick`.
  void MergeBtnClick();

 private:
  bool SaveTree();
  MainSession& s_;
  Window window_;
};

}  // namespace lexi
