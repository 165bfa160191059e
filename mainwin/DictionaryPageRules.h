#pragma once
// The dictionary page's rules without the window: the extension checks of
// the two path edits, the picture of a category tree item, and which of the
// viewer's commands are shown and enabled for the notebook page shown, the
// lists' contents and the dictionary's locks.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/CategoryTree.h"
#include "engine/DictionaryInfo.h"

namespace lexi {

inline constexpr std::string_view kInvalidExclusionExtension = "Invalid Extension - (.EXC)";
inline constexpr std::string_view kInvalidDictionaryExtension = "Invalid Extension - (.CAT)";

// A path typed into `ExclusionL` or `ChangeL`: the path with ".EXC" or
// ".CAT" added when it has no extension, and whether its extension is one
// the edit accepts (".EXC"; ".CAT" or ".SUB"), compared regardless of
// letter case. The path is otherwise kept as typed.
struct PathCheck {
  std::string Path;
  bool Valid = false;
};
PathCheck CheckExclusionPath(std::string_view text);
PathCheck CheckDictionaryPath(std::string_view text);

// The pictures of the category tree, by index.
enum TreeImage : int {
  kClosedCategoryImage = 0,
  kOpenCategoryImage = 1,
  kEntryImage = 2,
  kLockedCategoryImage = 3,
  kRuleImage = 4,
};
// A rule 4; a category 3 when unbreakable (`locked`: its full path is
// locked), 1 when expanded with children shown, else 0; an entry 2.
int TreeItemImage(const CategoryItem& item, bool locked);

// The pages of `DictNotebook`.
enum DictNotebookPage : int { kExclusionListPage = 0, kCategorizationPage = 1 };

// What the viewer's states are computed from.
struct ViewerInput {
  int Page = kCategorizationPage;
  size_t ExclusionCount = 0;   // words in `EListBox`
  bool ExclusionSelected = false;
  size_t TreeCount = 0;        // items in the category tree
  bool TreeSelected = false;
  DictionaryLocks Locks;
};

// The option controls that the dictionary's locks enable or disable.
struct LockedControls {
  bool Stemming = true;        // the lemmatization box, its language list, "Review"
  bool Exclusion = true;       // the exclusion box, `ExclusionL`, its browse button
  bool IncludeLevel = true;    // the level spin edit
  bool CatOnly = true;
  bool Overlap = true;
  bool ProcessNumeric = true;
  bool ValidChar = true;
  bool CaseSensitive = true;
  bool ExcludeCName = true;
};
LockedControls LockedControlStates(const DictionaryLocks& locks);

// The viewer's buttons and boxes.
struct ViewerStates {
  // Shown on the categorization page only.
  bool SuggestVisible = true, XmlVisible = true, OptionsVisible = true, MergeVisible = true,
       DragDropVisible = true, CanSelectVisible = true, OverlapVisible = true, SortVisible = true;
  bool AddEnabled = false, RemoveEnabled = false, EditEnabled = false, SuggestEnabled = false,
       SortEnabled = false, DragDropEnabled = false;
  // "Merge" changes the dictionary like "&Add": the categorization lock
  // disables both.
  bool MergeEnabled = false;
  // "&Drag && drop editing" is unticked (its command is locked).
  bool UncheckDragDrop = false;
  LockedControls Controls;
};

// `TDictInfo.LockComponents` over the states: the option controls by their
// locks, then the viewer's editing commands of the page shown.
void LockComponents(const ViewerInput& in, ViewerStates& states);
// The exclusion page is shown: the categorization commands hidden, "E&dit"
// by the selection, the locks applied, "&Remove" when the list has words.
ViewerStates ShowExclusionClick(const ViewerInput& in);
// The categorization page is shown: its commands shown, "&Remove" with a
// selected item, "Sort" and "&Suggest" when the tree has items, "E&dit" by
// the selection, then the locks applied.
ViewerStates ShowInclusionClick(const ViewerInput& in);
// The one of the two for in.Page (`DictNotebookPageChanged`).
ViewerStates DictNotebookPageChanged(const ViewerInput& in);

}  // namespace lexi
