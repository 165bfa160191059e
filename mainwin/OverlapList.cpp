#include "mainwin/OverlapList.h"

#include <algorithm>

#include "engine/CategoryTree.h"
#include "engine/UiHelpers.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/MainSession.h"
#include "platform/Cp1252.h"

namespace lexi {

CategoryItem* FindOverlapItem(const CategoryTree& tree, const OverlapRow& row, bool caseSensitive) {
  const auto fold = [caseSensitive](std::string s) { return caseSensitive ? s : cp1252::ToUpper(s); };
  const std::string start = fold(row.Item + " (");
  std::string category = row.Category;
  std::replace(category.begin(), category.end(), '/', '\\');
  const std::string inPath = fold("\\" + category + "\\");
  for (CategoryItem* it = tree.First(); it; it = CategoryTree::Next(it)) {
    if (it->Text().size() < start.size() || fold(it->Text().substr(0, start.size())) != start) continue;
    if (fold(it->FullPath()).find(inPath) != std::string::npos) return it;
  }
  return nullptr;
}

bool OverlapDeleteEnabled(bool rowSelected, bool inclusionLocked) { return rowSelected && !inclusionLocked; }

bool DeleteOverlap(MainSession& session, CategoryTreeEditor& editor, const OverlapRow& row) {
  CategoryItem* item = FindOverlapItem(session.Tree, row, session.Options.CaseSensitive);
  if (!item) {
    ShowInformation(session.Ui, kCannotResolveItemPath);
    return false;
  }
  return editor.RemoveItem(item);
}

}  // namespace lexi
