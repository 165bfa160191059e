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

// The item of the tree that the row's dictionary line is: the first whose
// full path is the row's ItemPath, byte for byte. Nothing when the tree no
// longer has it (the row is stale).
CategoryItem* FindOverlapItem(const CategoryTree& tree, const OverlapRow& row);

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
