/*
 * Makes the dictionary page's decisions without a window: the extension checks of the two path
 * edits, the image index of a tree item, and which viewer controls are shown and enabled. Both
 * path checks share one routine. It appends the default extension when there is none, and
 * otherwise compares the extension with one or two accepted ones, ignoring case. The page handlers
 * set their own states first and then call LockComponents, which overwrites the editing states
 * from the locks and the counts. ShowExclusionClick sets Remove once more after that.
 */
#include "mainwin/DictionaryPageRules.h"

#include "platform/Cp1252.h"

namespace lexi {

namespace dictpagerules_impl {

// The extension of the path's last component with its dot, or empty.
std::string_view ExtensionOf(std::string_view path) {
  // The dot must lie in the last component: "dir.v1\file" gives empty, while "a.b.cat" gives
  // ".cat" from the last dot.
  size_t slash = path.find_last_of("/\\");
  size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < nameStart) return {};
  return path.substr(dot);
}

bool SameExtension(std::string_view a, std::string_view b) {
  return cp1252::ToUpper(std::string(a)) == cp1252::ToUpper(std::string(b));
}

PathCheck Check(std::string_view text, std::string_view added, std::string_view other) {
  PathCheck result{std::string(text), false};
  std::string_view ext = ExtensionOf(text);
  // A trailing dot alone, as in "words.", counts as an extension and is rejected; with no dot at
  // all, "words" becomes "words.EXC" and is valid.
  if (ext.empty()) {
    result.Path += added;
    result.Valid = true;
    return result;
  }
  // An empty `other` means only `added` is accepted. Here the path is returned exactly as typed.
  result.Valid = SameExtension(ext, added) || (!other.empty() && SameExtension(ext, other));
  return result;
}

}  // namespace dictpagerules_impl

PathCheck CheckExclusionPath(std::string_view text) { return dictpagerules_impl::Check(text, ".EXC", ""); }

PathCheck CheckDictionaryPath(std::string_view text) { return dictpagerules_impl::Check(text, ".CAT", ".SUB"); }

int TreeItemImage(const CategoryItem& item, bool locked) {
  switch (item.Kind()) {
    case CategoryItemKind::Rule:
      return kRuleImage;
    case CategoryItemKind::Entry:
      return kEntryImage;
    case CategoryItemKind::Category:
      break;
  }
  // The lock is checked only for categories; a locked one shows the lock image whether expanded or
  // not.
  if (locked) return kLockedCategoryImage;
  // An expanded category without children still gets the closed image.
  return item.Expanded() && item.HasChildren() ? kOpenCategoryImage : kClosedCategoryImage;
}

LockedControls LockedControlStates(const DictionaryLocks& locks) {
  LockedControls c;
  // Each control is enabled exactly when its lock is off.
  c.Stemming = !locks.Stemming;
  c.Exclusion = !locks.ExclusionList;
  c.IncludeLevel = !locks.IncludeLevel;
  c.CatOnly = !locks.CategoryOnly;
  c.Overlap = !locks.Overlap;
  c.ProcessNumeric = !locks.ProcessNumeric;
  c.ValidChar = !locks.ValidChar;
  c.CaseSensitive = !locks.CaseSensitive;
  c.ExcludeCName = !locks.ExcludeWord;
  return c;
}

void LockComponents(const ViewerInput& in, ViewerStates& s) {
  s.Controls = LockedControlStates(in.Locks);
  const bool categorization = in.Page == kCategorizationPage;
  // Add follows the lock of the page shown: Inclusion on the categorization page, Exclusion on any
  // other page.
  s.AddEnabled = categorization ? !in.Locks.Inclusion : !in.Locks.Exclusion;
  const bool hasItems = categorization ? in.TreeCount > 0 : in.ExclusionCount > 0;
  s.RemoveEnabled = s.AddEnabled && hasItems;
  s.EditEnabled = s.AddEnabled && hasItems;
  s.SuggestEnabled = s.AddEnabled && hasItems;
  // Sort always counts tree items, whatever the page, and needs at least two.
  s.SortEnabled = s.AddEnabled && in.TreeCount > 1;
  s.DragDropEnabled = s.AddEnabled;
  // Merge depends only on the page and the Inclusion lock, not on any count.
  s.MergeEnabled = categorization && !in.Locks.Inclusion;
  s.UncheckDragDrop = !s.AddEnabled;
}

ViewerStates ShowExclusionClick(const ViewerInput& in) {
  ViewerStates s;
  // The categorization-only controls are hidden here; ShowInclusionClick leaves them at their
  // shown defaults.
  s.SuggestVisible = s.XmlVisible = s.OptionsVisible = s.MergeVisible = false;
  s.DragDropVisible = s.CanSelectVisible = s.OverlapVisible = s.SortVisible = false;
  s.EditEnabled = in.ExclusionSelected;
  LockComponents(in, s);
  // Set after the locks, so on the exclusion page Remove follows only the word count, even when
  // the Exclusion lock disables Add.
  s.RemoveEnabled = in.ExclusionCount > 0;
  return s;
}

ViewerStates ShowInclusionClick(const ViewerInput& in) {
  ViewerStates s;
  s.RemoveEnabled = in.TreeCount > 0 && in.TreeSelected;
  s.SortEnabled = s.SuggestEnabled = in.TreeCount > 0;
  s.EditEnabled = in.TreeSelected;
  LockComponents(in, s);
  return s;
}

ViewerStates DictNotebookPageChanged(const ViewerInput& in) {
  // Any page other than the exclusion one counts as categorization.
  return in.Page == kExclusionListPage ? ShowExclusionClick(in) : ShowInclusionClick(in);
}

}  // namespace lexi
