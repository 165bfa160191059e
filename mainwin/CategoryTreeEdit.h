#pragma once
// The commands that change the categorization dictionary's tree: adding
// entries, removing, moving, dropping and sorting items, ticking a branch,
// renaming and marking categories, and removing keywords named on the
// frequency page. Each command is one whole change: computed on the
// session's tree, saved once to the file named in `ChangeL`, and shown
// through the tree's observer. A save that fails puts the tree back as it
// was, so the tree, the file and the dictionary information never part.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CategoryTree.h"

namespace lexi {

class MainSession;
struct DictionaryCopy;

inline constexpr std::string_view kDeleteCategoryQuestion = "Are you sure you want to delete this category?";
// The category choice dialog's stand-in for the top level.
inline constexpr std::string_view kRootChoice = "<ROOT>";

// What the add-words dialog shares with the tree's commands: the entries of
// the dictionary (words before " ("; read from the file when the dialog
// opens, and kept in step by every command that adds or removes entries),
// the location chosen last and the weight it adds words with.
struct WordAddingState {
  std::multiset<std::string> ExistingEntries;
  // The tree's generation the list was built for: a tree read again brings
  // its own entries.
  uint64_t TreeGeneration = 0;
  std::string CategoryLocation;
  std::string Weight = "1";
};

// The word of an entry: its text before " (" without trailing spaces (the
// whole text when it has no weight).
std::string EntryWord(std::string_view text);
// A category path as the add commands take it: "\" when empty, "\" put in
// front when missing; "\<ROOT>" (the choice dialog's top level) is "\".
std::string NormaliseCategoryPath(std::string_view path);

// A category's text holds no "(" (an entry's holds its weight in brackets).
bool IsCategoryText(std::string_view text);
// The category lines of a dictionary's lines: every line holding "("
// dropped. `lineNumbers`, when given, receives the number (from 1) of each
// kept line among `lines`, for messages that name the file's line.
std::vector<std::string> CategoryLinesOf(const std::vector<std::string>& lines,
                                         std::vector<size_t>* lineNumbers = nullptr);

// The category choice dialog's tree from the dictionary's lines: the
// category lines only (every line holding "(" dropped), "<ROOT>" first as
// a top-level item, everything expanded. Throws CategoryTreeError naming
// `sourceName` when the lines do not make a tree.
void LoadCategoryChoices(CategoryTree& choices, const std::vector<std::string>& lines,
                         const std::string& sourceName);

// Every item of the item's subtree gets the item's check state.
void CheckBranch(CategoryTree& tree, const CategoryItem* item);

class CategoryTreeEditor {
 public:
  struct Hooks {
    // The rename's save (`SaveTreeAndSetLevelLimit`): saves and fixes the
    // level box's limit; false after it showed an error. Empty: a plain save.
    std::function<bool()> SaveTreeAndSetLevelLimit;
  };
  explicit CategoryTreeEditor(MainSession& session, Hooks hooks = {});

  // `TForm1.AddInclusionWord`: one entry under the category path (see
  // NormaliseCategoryPath), saved. Returns the new item (selected), or
  // nothing when nothing was added (a duplicate, an empty entry, a path that
  // names no category, a failed save: each but the empty entry says so).
  CategoryItem* AddInclusionWord(std::string_view entry, std::string_view categoryPath);
  // `TForm1.AddAllInclusionWOrds`: each space-separated entry of the text,
  // one save for all. Returns how many were added.
  size_t AddAllInclusionWOrds(std::string_view text, std::string_view categoryPath);
  // Many entries, each under its own category path, placed exactly as one
  // AddInclusionWord per entry would place them, in one change and one
  // save. settled[i] tells whether entry i needs nothing more: true when
  // added (or refused as a duplicate or an empty entry), false when its
  // path names no category, the tree cannot take the entry or the save
  // failed. True when the save (if any) succeeded.
  struct InclusionRequest {
    std::string Entry;
    // The names from the top level down joined by "\", taken as they are;
    // empty for the top level.
    std::string CategoryPath;
  };
  bool AddInclusionWordList(const std::vector<InclusionRequest>& requests, std::vector<bool>& settled);

  // An entry edited in the add-words dialog: the text's entries go under the
  // category path and the old entry leaves, as one change with one save.
  // When nothing of the text lands (empty, refused, a failed save) the old
  // entry stays where it was.
  bool ChangeEntry(CategoryItem* entry, std::string_view text, std::string_view categoryPath);
  // A rule edited in the rule editor, replaced by the new line under the
  // category path in the same way.
  bool ReplaceRule(CategoryItem* rule, std::string_view ruleLine, std::string_view categoryPath);
  // The add-words dialog's categories: each space-separated name of the text
  // as the last child of copyParent (nothing or the copy's "<ROOT>": the top
  // level) in the copy and in the main tree; a name that an item of the copy
  // already has is refused. One save; the level box's maximum follows the
  // new level. Returns the new copy items (the last one selected).
  std::vector<CategoryItem*> AddCategories(DictionaryCopy& copy, CategoryItem* copyParent, std::string_view text);

  // "&Remove" on the tree: a category with children is removed only after
  // the user confirms, its own subtree's descriptions with it. True when
  // removed and saved.
  bool RemoveItem(CategoryItem* item);
  // "Move to...": the entry's word added under the chosen category with the
  // current weight, then the entry removed; one save. With overlaps off the
  // duplicate check does not count the entry itself.
  bool MoveEntryTo(CategoryItem* entry, std::string_view chosenCategory);
  // A drop of `source` onto `target` (altDown: the Alt drop mode). Nothing
  // happens for a drop onto itself or into its own subtree. True when moved
  // and saved.
  bool DropItem(CategoryItem* source, CategoryItem* target, bool altDown);
  // "Sort": categories first, then the other items, each group in the fixed
  // collation's order, at every level; one save.
  bool SortTree();
  // Ticking a category with children gives every descendant its state.
  void CheckDescendants(CategoryItem* item);
  // "Edit Category" ended with OK: the new name (trimmed; renames the item
  // when it differs), the description and the unbreakable mark. The
  // descriptions and marks below a renamed category follow it.
  bool EditCategory(CategoryItem* item, std::string_view newName, std::string_view description, bool unbreakable);
  // "Unbreakable" "Yes"/"No": marks or unmarks the category's full path.
  void SetUnbreakable(CategoryItem* item, bool unbreakable);
  // "Remove from categorization list": every keyword of the list leaves the
  // dictionary in one pass and one save (see RemoveWordMatches).
  bool RemoveWords(const std::vector<std::string>& words);

  // The exclusion page: the word leaves the list and the file in
  // `ExclusionL` is saved; the text's words are added to the list (and its
  // file); "E&dit" adds the new words before the old one goes. Each returns
  // false after showing its error, with the list and its file unchanged.
  bool RemoveExclusionWord(const std::string& word);
  bool AddExclusionWords(std::string_view text);
  bool ReplaceExclusionWord(const std::string& word, std::string_view text);

  // How many times the dictionary file was written (a command saves once).
  size_t SavesMade() const { return saves_; }

  // The tree as it was before a command, to put back when its save fails.
  struct Snapshot;

 private:
  CategoryItem* FindCategory(const std::string& path, bool report) const;
  CategoryItem* AddLeaf(std::string_view entry, CategoryItem* category, bool checkDuplicate);
  // Each space-separated entry of the text under the category, unsaved.
  std::vector<CategoryItem*> AddLeaves(std::string_view text, CategoryItem* category);
  bool ReplaceEntry(CategoryItem* item, std::string_view text, std::string_view categoryPath, bool oneLeaf);
  // The main tree's category of a copy item; nothing (reported) when gone.
  CategoryItem* MainItemOf(const DictionaryCopy& copy, const CategoryItem* copyItem) const;
  // The known entries follow the tree: an item's entry joins or leaves.
  void Known(const CategoryItem* item, bool add);
  // `ExistingEntries`, built again from the tree once the tree was read
  // again (another dictionary, the file changed on disk, a failed save).
  std::multiset<std::string>& KnownEntries();
  static std::vector<std::string> EntriesIn(const CategoryItem* item);
  void Forget(const std::vector<std::string>& words);
  Snapshot Take() const;
  void Restore(const Snapshot& snapshot);
  // True when saved; otherwise the error was shown and the tree restored.
  bool Save(const Snapshot& before, bool withLevelLimit = false);
  std::string Key(std::string_view text) const;
  // Writes the dictionary's information file (descriptions and marks); a
  // failure is shown, naming the file.
  bool SaveInfo();
  bool ReportInfoSave(bool saved);

  MainSession& s_;
  Hooks hooks_;
  size_t saves_ = 0;
};

struct CategoryTreeEditor::Snapshot {
  std::vector<std::string> Lines;
  std::vector<unsigned char> Flags;  // bit 0 checked, bit 1 expanded
  size_t Selected = static_cast<size_t>(-1);
  bool Modified = false;
};

}  // namespace lexi
