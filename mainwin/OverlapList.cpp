/*
 * Finds an overlap row's tree item by its full path and removes it through the tree editor.
 */
#include "mainwin/OverlapList.h"

#include "engine/CategoryTree.h"
#include "engine/UiHelpers.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/MainSession.h"

namespace lexi {

CategoryItem* FindOverlapItem(const CategoryTree& tree, const OverlapRow& row) {
  if (row.ItemPath.empty()) return nullptr;
  // A linear scan in tree order; the first match wins.
  for (CategoryItem* it = tree.First(); it; it = CategoryTree::Next(it))
    if (it->FullPath() == row.ItemPath) return it;
  return nullptr;
}

bool OverlapDeleteEnabled(bool rowSelected, bool inclusionLocked) { return rowSelected && !inclusionLocked; }

bool DeleteOverlap(MainSession& session, CategoryTreeEditor& editor, const OverlapRow& row) {
  CategoryItem* item = FindOverlapItem(session.Tree, row);
  // A stale row shows its message and reports that nothing was removed.
  if (!item) {
    ShowInformation(session.Ui, kCannotResolveItemPath);
    return false;
  }
  return editor.RemoveItem(item);
}

}  // namespace lexi
