#pragma once
// The list of overlaps: the entries a compile found more than once, each
// with its category, and its "Delete", which removes the listed entry from
// the category tree and saves the dictionary.
#include <string>
#include <vector>

#include "engine/CompiledDictionary.h"

namespace lexi {

class CategoryItem;
class CategoryTree;
class CategoryTreeEditor;
class MainSession;

inline constexpr const char* kCannotResolveItemPath = "Cannot resolve item path!";

// The first item of the tree whose text begins with the row's entry + " ("
// and whose full path holds "\" + the row's category ("/" read as "\") +
// "\". The texts are folded as the compile folds them (upper case unless
// caseSensitive), since the row holds the compile's folded texts.
CategoryItem* FindOverlapItem(const CategoryTree& tree, const OverlapRow& row, bool caseSensitive);

// "Delete" is offered while a row is selected and the dictionary is not
// locked against changes.
bool OverlapDeleteEnabled(bool rowSelected, bool inclusionLocked);

// "Delete" on a row: the item found is removed, the tree saved to the file
// named in ChangeL and a recount marked. Nothing found: "Cannot resolve item
// path!". A save that fails shows its message, puts the tree back and
// leaves the file as it was. True when the item was removed and saved (the
// row then leaves the list).
bool DeleteOverlap(MainSession& session, CategoryTreeEditor& editor, const OverlapRow& row);

}  // namespace lexi
