/*
 * Implements the commands that edit the session's category tree and its exclusion list. Each tree
 * command resolves a category path with FindCategory, takes a Snapshot, changes the tree, then
 * calls Save. When Save fails, it restores the snapshot, so the tree and its file stay in step.
 * The known-entries multiset in `WordAdding` is updated through Known and Forget only after a
 * successful save, and KnownEntries rebuilds it whenever the tree's generation changes. Category
 * descriptions and unbreakable marks are changed only after the tree has been saved, and SaveInfo
 * then writes them once.
 */
#include "mainwin/CategoryTreeEdit.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/CompiledDictionary.h"
#include "engine/DictionaryFiles.h"
#include "engine/DictionaryInfo.h"
#include "engine/UiHelpers.h"
#include "engine/WordLists.h"
#include "mainwin/DictionaryCommands.h"
#include "mainwin/DictionaryCopy.h"
#include "mainwin/FrequencyPageRules.h"
#include "mainwin/MainSession.h"
#include "platform/Cp1252.h"

namespace lexi {

namespace treeedit_detail {

// `CompareText`: letter case ignored through the code page's case map.
int CompareText(std::string_view a, std::string_view b) {
  // Compares byte by byte after upper-casing each byte; the first differing byte decides. When one
  // string is a prefix of the other, the shorter sorts first: "abc" vs "ABD" gives -1 at 'C' <
  // 'D', and "ab" vs "AB c" gives -1.
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = cp1252::ToUpper(static_cast<unsigned char>(a[i]));
    const unsigned char y = cp1252::ToUpper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The rows from the root down to the item: compares items in tree order.
std::vector<size_t> RowsOf(const CategoryItem* item) {
  // Each item's row is collected from the item up to the top, then reversed. A child at row 2
  // under top-level row 1 gives {1,2}, so comparing vectors orders items as a pre-order walk: {1}
  // < {1,2} < {2}.
  std::vector<size_t> rows;
  for (const CategoryItem* p = item; p; p = p->Parent()) rows.push_back(p->Index());
  std::reverse(rows.begin(), rows.end());
  return rows;
}

bool Before(const CategoryItem* a, const CategoryItem* b) { return RowsOf(a) < RowsOf(b); }

// True also when `item` is `ancestor` itself, so a drop onto the item's own subtree and onto the
// item are both caught.
bool Inside(const CategoryItem* ancestor, const CategoryItem* item) {
  for (const CategoryItem* p = item; p; p = p->Parent())
    if (p == ancestor) return true;
  return false;
}

}  // namespace treeedit_detail

// The cut is at the first " (", then trailing spaces go: "house (2)" gives "house", "cat  (1)"
// gives "cat", and "dog " with no weight gives "dog".
std::string EntryWord(std::string_view text) {
  const size_t cut = text.find(" (");
  if (cut != std::string_view::npos) text = text.substr(0, cut);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

bool IsCategoryText(std::string_view text) { return text.find('(') == std::string_view::npos; }

// A line counts as a category when it holds no "(" anywhere; each kept line's number is its index
// plus one.
std::vector<std::string> CategoryLinesOf(const std::vector<std::string>& lines, std::vector<size_t>* lineNumbers) {
  std::vector<std::string> kept;
  for (size_t n = 0; n < lines.size(); ++n) {
    if (!IsCategoryText(lines[n])) continue;
    kept.push_back(lines[n]);
    if (lineNumbers) lineNumbers->push_back(n + 1);
  }
  return kept;
}

// "" gives "\", "A\B" gives "\A\B", and "<ROOT>" gives "\" through "\<ROOT>". A deeper path such
// as "\<ROOT>\X" stays as given.
std::string NormaliseCategoryPath(std::string_view path) {
  std::string p(path);
  if (p.empty() || p.front() != '\\') p.insert(p.begin(), '\\');
  if (p == "\\" + std::string(kRootChoice)) p = "\\";
  return p;
}

void LoadCategoryChoices(CategoryTree& choices, const std::vector<std::string>& lines, const std::string& sourceName) {
  // The dictionary's own lines are checked first, so that an error names
  // the file's line, not the line of the copy.
  choices.SetLines(lines, sourceName);
  std::vector<size_t> numbers{0};  // "<ROOT>" is no line of the file
  std::vector<std::string> kept = CategoryLinesOf(lines, &numbers);
  // "<ROOT>" goes in front to match the leading 0 in `numbers`, so kept[i] and numbers[i] name the
  // same line for the second check.
  kept.insert(kept.begin(), std::string(kRootChoice));
  choices.SetLines(kept, sourceName, numbers);
  choices.SetAllExpanded(true);
}

// Walks the descendants in pre-order up to the item after the subtree; the item keeps its own
// state. A null item or a childless one changes nothing.
void CheckBranch(CategoryTree& tree, const CategoryItem* item) {
  if (!item || !item->HasChildren()) return;
  const CategoryItem* end = CategoryTree::NextAfterSubtree(item);
  for (CategoryItem* it = CategoryTree::Next(item); it && it != end; it = CategoryTree::Next(it))
    tree.SetChecked(it, item->Checked());
}

CategoryTreeEditor::CategoryTreeEditor(MainSession& session, Hooks hooks) : s_(session), hooks_(std::move(hooks)) {}

// ---- Saving and restoring ----

CategoryTreeEditor::Snapshot CategoryTreeEditor::Take() const {
  // One flag byte per item in tree order: a checked, expanded item gives 1|2 = 3. `Selected` stays
  // at -1 when no item is selected.
  Snapshot snap;
  snap.Lines = s_.Tree.Lines();
  snap.Flags.reserve(snap.Lines.size());
  size_t i = 0;
  for (const CategoryItem* it = s_.Tree.First(); it; it = CategoryTree::Next(it), ++i) {
    snap.Flags.push_back(static_cast<unsigned char>((it->Checked() ? 1 : 0) | (it->Expanded() ? 2 : 0)));
    if (it == s_.Tree.Selected()) snap.Selected = i;
  }
  snap.Modified = s_.Tree.Modified();
  return snap;
}

// Flags are applied by position, so the lines read back must give the same items in the same order
// as when the snapshot was taken.
void CategoryTreeEditor::Restore(const Snapshot& snap) {
  CategoryTree& tree = s_.Tree;
  tree.SetLines(snap.Lines, tree.FileName().string());
  size_t i = 0;
  for (CategoryItem* it = tree.First(); it; it = CategoryTree::Next(it), ++i) {
    tree.SetChecked(it, snap.Flags[i] & 1);
    tree.SetExpanded(it, snap.Flags[i] & 2);
    if (i == snap.Selected) tree.SetSelected(it);
  }
  if (snap.Selected == static_cast<size_t>(-1)) tree.SetSelected(nullptr);
  // The modified flag comes from the snapshot; the file name and load-failed state stay those of
  // the current tree.
  tree.SetFileState(tree.FileName(), snap.Modified, tree.LoadFailed());
  // The known entries follow the tree read back.
  KnownEntries();
}

bool CategoryTreeEditor::Save(const Snapshot& before, bool withLevelLimit) {
  bool saved = false;
  // A rename saves through the hook when one is set; otherwise, and for every other command, the
  // tree is written to the file stored for `ChangeL` and marked unmodified.
  if (withLevelLimit && hooks_.SaveTreeAndSetLevelLimit) {
    saved = hooks_.SaveTreeAndSetLevelLimit();
  } else {
    try {
      const std::filesystem::path file = StoredPathFile(s_.Options.ChangeL);
      SaveCategoryTree(s_.Tree, file);
      s_.Tree.SetFileState(file, false, false);
      saved = true;
    } catch (const std::exception& e) {
      ShowErrorBox(s_.Ui, e.what());
    }
  }
  if (!saved) {
    Restore(before);
    return false;
  }
  // Counts only successful writes. The choice dialog's tree is marked for reloading because the
  // categories may have changed.
  ++saves_;
  s_.CategoryChoiceReload = true;
  return true;
}

bool CategoryTreeEditor::ReportInfoSave(bool saved) {
  const std::filesystem::path& file = s_.DictInfo.DictionaryInfoFile;
  // The result passes through unchanged. A failure is shown only when an information file is
  // named; with no file, false comes back silently.
  if (saved || file.empty()) return saved;
  ShowErrorBox(s_.Ui, "The dictionary information file " + file.string() +
                          " could not be written: the category descriptions and unbreakable marks are not saved.");
  return false;
}

bool CategoryTreeEditor::SaveInfo() { return ReportInfoSave(s_.DictInfo.SaveDictInfo(false, s_.Options)); }

// Without case sensitivity, "Cat" and "CAT" get the same key through the code page's upper-casing.
std::string CategoryTreeEditor::Key(std::string_view text) const {
  return s_.Options.CaseSensitive ? std::string(text) : cp1252::ToUpper(text);
}

// ---- Adding ----

CategoryItem* CategoryTreeEditor::FindCategory(const std::string& path, bool report) const {
  // The top level "\" is no item: nullptr without a message. Callers therefore test `path != "\\"`
  // to tell the top level from a missing category. Otherwise the first category in tree order with
  // that full path wins.
  if (path == "\\") return nullptr;
  for (CategoryItem* it = s_.Tree.First(); it; it = CategoryTree::Next(it))
    if (IsCategoryText(it->Text()) && it->FullPath() == path) return it;
  if (report) ShowInformation(s_.Ui, "Category " + path + " not found");
  return nullptr;
}

CategoryItem* CategoryTreeEditor::AddLeaf(std::string_view entry, CategoryItem* category, bool checkDuplicate) {
  const std::string trimmed = TrimSpaces(entry);
  // With overlaps off, the entry's word is looked up among the known entries. This check runs
  // before the empty-entry check.
  if (checkDuplicate && !s_.Options.Overlap && KnownEntries().count(EntryWord(trimmed)) != 0) {
    ShowInformation(s_.Ui, "Word : " + std::string(entry) + " already exists");
    return nullptr;
  }
  if (trimmed.empty()) return nullptr;
  std::string leaf(entry);
  // Text without a weight gets the current one: "dog" with weight "1" becomes "dog (1)". Text that
  // already has " (" keeps its own weight.
  if (leaf.find(" (") == std::string::npos) leaf += " (" + s_.WordAdding.Weight + ")";
  CategoryTree& tree = s_.Tree;
  if (!category) return tree.AddChild(nullptr, leaf);
  // Among the entries before the first sub-category, before the first one
  // at or after the leaf; else last.
  size_t row = category->ChildCount();
  for (size_t i = 0; i < category->ChildCount(); ++i) {
    const CategoryItem* child = category->Child(i);
    if (child->Kind() == CategoryItemKind::Category) break;
    // Example: children "apple (1)", "pear (1)", category "Fruit". Adding "banana (1)" stops at
    // "pear" and takes row 1. Adding "zebra (1)" meets "Fruit" first, so `row` stays at ChildCount
    // (3): after the sub-categories.
    if (treeedit_detail::CompareText(child->Text(), leaf) >= 0) {
      row = i;
      break;
    }
  }
  return tree.InsertChild(category, row, leaf);
}

CategoryItem* CategoryTreeEditor::AddInclusionWord(std::string_view entry, std::string_view categoryPath) {
  const std::string path = NormaliseCategoryPath(categoryPath);
  CategoryItem* category = FindCategory(path, true);
  // A non-top-level path that names no category was already reported by FindCategory.
  if (path != "\\" && !category) return nullptr;
  const Snapshot before = Take();
  CategoryItem* item = AddLeaf(entry, category, true);
  if (!item || !Save(before)) return nullptr;
  // Known and the tick come only after the save. After a failed save, Restore has already rebuilt
  // the known entries from the tree read back.
  Known(item, true);
  s_.Tree.SetChecked(item, true);
  s_.Tree.SetSelected(item);
  return item;
}

std::vector<CategoryItem*> CategoryTreeEditor::AddLeaves(std::string_view text, CategoryItem* category) {
  std::vector<CategoryItem*> added;
  // The known entries do not hold the words added by this call yet.
  std::unordered_set<std::string> words;
  for (const std::string& piece : SplitSpaces(text)) {
    const std::string word = EntryWord(TrimSpaces(piece));
    // Catches repeats within the same text, such as the second "cat" of "cat dog cat", by key.
    // AddLeaf still checks each word against the entries the tree already had.
    if (!s_.Options.Overlap && !word.empty() && words.count(Key(word))) {
      ShowInformation(s_.Ui, "Word : " + piece + " already exists");
      continue;
    }
    if (CategoryItem* item = AddLeaf(piece, category, true)) {
      added.push_back(item);
      words.insert(Key(word));
    }
  }
  return added;
}

std::multiset<std::string>& CategoryTreeEditor::KnownEntries() {
  WordAddingState& w = s_.WordAdding;
  // Rebuilt whenever the tree's generation moved on; only lines holding " (", the entries, are
  // taken.
  if (w.TreeGeneration != s_.Tree.Generation()) {
    w.ExistingEntries.clear();
    for (const CategoryItem* it = s_.Tree.First(); it; it = CategoryTree::Next(it))
      if (it->Text().find(" (") != std::string::npos) w.ExistingEntries.insert(KnownEntryOfLine(it->Text()));
    w.TreeGeneration = s_.Tree.Generation();
  }
  return w.ExistingEntries;
}

// Removing erases a single occurrence, because with overlaps on the multiset may hold the same
// word several times.
void CategoryTreeEditor::Known(const CategoryItem* item, bool add) {
  std::multiset<std::string>& known = KnownEntries();
  const std::string word = KnownEntryOfLine(item->Text());
  if (add) {
    known.insert(word);
  } else if (const auto at = known.find(word); at != known.end()) {
    known.erase(at);
  }
}

// Static: the item itself is included, so an entry passed alone gives its own word.
std::vector<std::string> CategoryTreeEditor::EntriesIn(const CategoryItem* item) {
  std::vector<std::string> words;
  const CategoryItem* end = CategoryTree::NextAfterSubtree(item);
  for (const CategoryItem* it = item; it && it != end; it = CategoryTree::Next(it))
    if (it->Text().find(" (") != std::string::npos) words.push_back(KnownEntryOfLine(it->Text()));
  return words;
}

void CategoryTreeEditor::Forget(const std::vector<std::string>& words) {
  std::multiset<std::string>& known = KnownEntries();
  for (const std::string& word : words)
    if (const auto at = known.find(word); at != known.end()) known.erase(at);
}

size_t CategoryTreeEditor::AddAllInclusionWOrds(std::string_view text, std::string_view categoryPath) {
  const std::string path = NormaliseCategoryPath(categoryPath);
  CategoryItem* category = FindCategory(path, true);
  // Returns 0 for a missing category, for nothing added and for a failed save alike; on success
  // the last new entry is selected.
  if (path != "\\" && !category) return 0;
  const Snapshot before = Take();
  const std::vector<CategoryItem*> added = AddLeaves(text, category);
  if (added.empty() || !Save(before)) return 0;
  for (CategoryItem* item : added) {
    Known(item, true);
    s_.Tree.SetChecked(item, true);
  }
  s_.Tree.SetSelected(added.back());
  return added.size();
}

bool CategoryTreeEditor::AddInclusionWordList(const std::vector<InclusionRequest>& requests,
                                              std::vector<bool>& settled) {
  settled.assign(requests.size(), false);
  // The categories by full path, the first in tree order winning as in
  // FindCategory; adding entries never changes a category's path.
  std::unordered_map<std::string, CategoryItem*> categories;
  for (CategoryItem* it = s_.Tree.First(); it; it = CategoryTree::Next(it))
    if (IsCategoryText(it->Text())) categories.emplace(it->FullPath(), it);
  const Snapshot before = Take();
  std::vector<CategoryItem*> added;
  std::unordered_set<std::string> missing;  // each reported once
  try {
    for (size_t i = 0; i < requests.size(); ++i) {
      // The path as given: a top-level category named "<ROOT>" is a
      // category here, not the top level.
      CategoryItem* category = nullptr;
      if (!requests[i].CategoryPath.empty()) {
        const std::string path = "\\" + requests[i].CategoryPath;
        const auto found = categories.find(path);
        if (found == categories.end()) {
          if (missing.insert(path).second) ShowInformation(s_.Ui, "Category " + path + " not found");
          // The request stays unsettled, so a caller can retry it once the category exists.
          continue;
        }
        category = found->second;
      }
      // Settled before AddLeaf, so an entry refused as a duplicate or as empty also counts as
      // needing nothing more.
      settled[i] = true;
      // Known at once, so the same word later in the batch is refused as a
      // second add of it would be.
      if (CategoryItem* item = AddLeaf(requests[i].Entry, category, true)) {
        added.push_back(item);
        Known(item, true);
      }
    }
  } catch (const std::exception& e) {
    // A level the tree cannot hold: nothing of this batch is kept.
    Restore(before);
    ShowErrorBox(s_.Ui, e.what());
    settled.assign(requests.size(), false);
    return false;
  }
  // Nothing added means nothing to save; the requests that were refused or added stay settled.
  if (added.empty()) return true;
  if (!Save(before)) {
    // Nothing of this file was written: every line stays to be done.
    settled.assign(requests.size(), false);
    return false;
  }
  // Every new entry is ticked only once the whole batch is on disk.
  for (CategoryItem* item : added) s_.Tree.SetChecked(item, true);
  s_.Tree.SetSelected(added.back());
  return true;
}

bool CategoryTreeEditor::ReplaceEntry(CategoryItem* item, std::string_view text, std::string_view categoryPath,
                                      bool oneLeaf) {
  // Only non-category items can be replaced; a category gives false at once.
  if (!item || item->Kind() == CategoryItemKind::Category) return false;
  const std::string path = NormaliseCategoryPath(categoryPath);
  CategoryItem* category = FindCategory(path, true);
  if (path != "\\" && !category) return false;
  // The entry's own word does not count as a duplicate of the new text.
  Known(item, false);
  const Snapshot before = Take();
  std::vector<CategoryItem*> added;
  if (oneLeaf) {
    // A rule line goes in whole, not split at spaces, so it stays one item.
    if (CategoryItem* leaf = AddLeaf(text, category, true)) added.push_back(leaf);
  } else {
    added = AddLeaves(text, category);
  }
  // Nothing landed: the old entry stays where it was.
  if (added.empty()) {
    Known(item, true);
    return false;
  }
  // The old item leaves only after the new ones were placed, so it keeps its place if nothing
  // lands.
  s_.Tree.Remove(item);
  // A failed save reads the tree back, and the known entries with it.
  if (!Save(before)) return false;
  for (CategoryItem* leaf : added) {
    Known(leaf, true);
    s_.Tree.SetChecked(leaf, true);
  }
  s_.Tree.SetSelected(added.back());
  // The changed entries make the shown counts stale.
  SetRecountNeeded(s_.State);
  return true;
}

bool CategoryTreeEditor::ChangeEntry(CategoryItem* entry, std::string_view text, std::string_view categoryPath) {
  return ReplaceEntry(entry, text, categoryPath, false);
}

bool CategoryTreeEditor::ReplaceRule(CategoryItem* rule, std::string_view ruleLine, std::string_view categoryPath) {
  return ReplaceEntry(rule, ruleLine, categoryPath, true);
}

// ---- Categories typed in the add-words dialog ----

CategoryItem* CategoryTreeEditor::MainItemOf(const DictionaryCopy& copy, const CategoryItem* copyItem) const {
  const std::string path = LocationOfCopyPath(copyItem->FullPath());
  // The category is looked for from the place it had when the copy was
  // made, then from the start (the tree may have changed since).
  if (const auto at = copy.Position.find(copyItem); at != copy.Position.end()) {
    CategoryItem* it = s_.Tree.First();
    for (size_t i = 0; it && i < at->second; ++i) it = CategoryTree::Next(it);
    for (; it; it = CategoryTree::Next(it))
      if (IsCategoryText(it->Text()) && it->FullPath() == path) return it;
  }
  return FindCategory(path, true);
}

std::vector<CategoryItem*> CategoryTreeEditor::AddCategories(DictionaryCopy& copy, CategoryItem* copyParent,
                                                             std::string_view text) {
  if (!copyParent) copyParent = copy.Root();
  CategoryItem* mainParent = nullptr;
  if (copyParent != copy.Root()) {
    mainParent = MainItemOf(copy, copyParent);
    if (!mainParent) return {};
  }
  std::unordered_set<std::string> names;
  // Every text of the copy at any level is taken, so a name used anywhere in the copy is refused,
  // not just among the siblings.
  for (const CategoryItem* it = copy.Tree.First(); it; it = CategoryTree::Next(it)) names.insert(it->Text());
  const Snapshot before = Take();
  // Each new copy item gets its parent's recorded position; a parent with none gets 0.
  const size_t position = copy.Position.count(copyParent) ? copy.Position.at(copyParent) : 0;
  std::vector<CategoryItem*> added;
  std::vector<CategoryItem*> mainAdded;
  for (const std::string& piece : SplitSpaces(text)) {
    const std::string name = TrimSpaces(piece);
    if (name.empty()) continue;
    if (!names.insert(name).second) {
      ShowInformation(s_.Ui, "Category " + name + " already exists");
      continue;
    }
    CategoryItem* item = s_.Tree.AddChild(mainParent, name);
    mainAdded.push_back(item);
    CategoryItem* copied = copy.Tree.AddChild(copyParent, name);
    copy.Position.emplace(copied, position);
    added.push_back(copied);
  }
  if (added.empty()) return {};
  if (!Save(before)) {
    // The main tree was already restored by Save; the copy items are taken out newest first, their
    // positions with them.
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
      copy.Position.erase(*it);
      copy.Tree.Remove(*it);
    }
    return {};
  }
  for (CategoryItem* item : mainAdded) s_.Tree.SetChecked(item, true);
  // The level box reaches the new level (its maximum counts top-level
  // items as level 1).
  const int level = mainAdded.back()->Level();
  // Example: a category added under a top-level category has Level 1, so the maximum becomes at
  // least 2.
  if (level + 1 > s_.Options.IncludeLevelMax) s_.Options.IncludeLevelMax = level + 1;
  if (mainParent) s_.Tree.SetExpanded(mainParent, true);
  s_.Tree.SetSelected(mainAdded.back());
  copy.Tree.SetExpanded(copyParent, true);
  copy.Tree.SetSelected(added.back());
  return added;
}

// ---- Removing, moving, dropping, sorting ----

bool CategoryTreeEditor::RemoveItem(CategoryItem* item) {
  if (!item) return false;
  if (item->HasChildren() && !s_.Ui.AskYesNo(std::string(kDeleteCategoryQuestion))) return false;
  // The descriptions and marks of the item's own subtree (an empty category
  // included), not of every later path that happens to contain its name.
  std::vector<std::string> described;
  const CategoryItem* end = CategoryTree::NextAfterSubtree(item);
  // The paths are gathered before the removal, while the items still exist; only categories have
  // descriptions and marks.
  for (const CategoryItem* it = item; it != end; it = CategoryTree::Next(it))
    if (IsCategoryText(it->Text())) described.push_back(it->FullPath());
  const std::vector<std::string> entries = EntriesIn(item);
  const Snapshot before = Take();
  s_.Tree.Remove(item);
  // The known entries, descriptions and marks change only after the tree without the item was
  // saved.
  if (!Save(before)) return false;
  Forget(entries);
  SetRecountNeeded(s_.State);
  if (described.empty()) return true;
  for (const std::string& path : described) {
    s_.DictInfo.DeleteCategoryDescription(DescriptionKey(path));
    s_.DictInfo.SetCategoryLocked(MarkKey(path), false);
  }
  SaveInfo();
  return true;
}

bool CategoryTreeEditor::MoveEntryTo(CategoryItem* entry, std::string_view chosenCategory) {
  // Only an entry kind moves; categories and other items give false.
  if (!entry || entry->Kind() != CategoryItemKind::Entry) return false;
  const std::string path = NormaliseCategoryPath(chosenCategory);
  CategoryItem* category = FindCategory(path, true);
  if (path != "\\" && !category) return false;
  const std::string word = EntryWord(entry->Text());
  // The entry itself is one of the known entries; only another one counts.
  if (!s_.Options.Overlap && KnownEntries().count(word) > 1) {
    ShowInformation(s_.Ui, "Word : " + word + " already exists");
    return false;
  }
  const Snapshot before = Take();
  // The whole line moves, so the entry keeps its own weight.
  CategoryItem* added = AddLeaf(TrimSpaces(entry->Text()), category, false);
  if (!added) return false;
  s_.Tree.Remove(entry);
  if (!Save(before)) return false;
  s_.Tree.SetSelected(added);
  SetRecountNeeded(s_.State);
  return true;
}

bool CategoryTreeEditor::DropItem(CategoryItem* source, CategoryItem* target, bool altDown) {
  // `Inside(source, target)` refuses a drop onto any item inside the source's subtree.
  if (!source || !target || source == target || treeedit_detail::Inside(source, target)) return false;
  const bool wasCategory = source->Kind() == CategoryItemKind::Category;
  const std::string oldPath = source->FullPath();
  CategoryItem* parent = nullptr;
  size_t row = 0;
  // Without Alt, a drop onto a category makes the source its last child. Otherwise the source
  // becomes a sibling of the target.
  if (!altDown && target->Kind() == CategoryItemKind::Category) {
    parent = target;
    row = target->ChildCount();
  } else {
    parent = target->Parent();
    const CategoryItem* after = CategoryTree::Next(target);
    const bool sameParentAfter = after && after->Parent() == parent;
    // Example: in [A,B,C], dropping A onto B gives row 1+1 = 2, because A comes first and the item
    // after B is its sibling C. A leaving lowers that to 1, giving [B,A,C].
    row = target->Index() + (treeedit_detail::Before(source, target) && sameParentAfter ? 1 : 0);
    // The row is counted without the source once it has left.
    if (source->Parent() == parent && source->Index() < row) --row;
  }
  const Snapshot before = Take();
  try {
    // A move the tree refuses throws; the error is shown and nothing is saved.
    s_.Tree.Move(source, parent, row);
  } catch (const CategoryTreeError& e) {
    ShowErrorBox(s_.Ui, e.what());
    return false;
  }
  if (!Save(before)) return false;
  const std::string newPath = source->FullPath();
  // Descriptions and marks are renamed only for a category whose full path changed, and only after
  // the tree was saved.
  if (wasCategory && newPath != oldPath)
    ReportInfoSave(s_.DictInfo.RenameCategoryDescriptions(oldPath, newPath, s_.Options));
  SetRecountNeeded(s_.State);
  return true;
}

bool CategoryTreeEditor::SortTree() {
  std::unordered_map<const CategoryItem*, std::string> keys;
  keys.reserve(s_.Tree.Count());
  for (const CategoryItem* it = s_.Tree.First(); it; it = CategoryTree::Next(it)) {
    // Categories first: the group is the key's first byte.
    std::string key(1, it->Kind() == CategoryItemKind::Category ? '\0' : '\1');
    AppendCollationKey(key, it->Text());
    keys.emplace(it, std::move(key));
  }
  const Snapshot before = Take();
  s_.Tree.SortAll([&](const CategoryItem& a, const CategoryItem& b) { return keys.at(&a) < keys.at(&b); });
  return Save(before);
}

void CategoryTreeEditor::CheckDescendants(CategoryItem* item) {
  // Only a category's descendants get its check state; other items are left alone.
  if (!item || item->Kind() != CategoryItemKind::Category) return;
  CheckBranch(s_.Tree, item);
}

// ---- Categories ----

bool CategoryTreeEditor::EditCategory(CategoryItem* item, std::string_view newName, std::string_view description,
                                      bool unbreakable) {
  if (!item) return false;
  // A recount is requested even when only the description or the mark changes.
  SetRecountNeeded(s_.State);
  const std::string oldPath = item->FullPath();
  const std::string name(TrimSpaces(newName));
  if (!name.empty() && name != item->Text()) {
    const Snapshot before = Take();
    s_.Tree.SetText(item, name);
    // A rename goes through the rename save, the level-limit hook when one is set. The description
    // move waits for a successful save of the tree.
    if (!Save(before, true)) return false;
    // The category's own and its sub-categories' descriptions and marks
    // follow it to the new path.
    s_.DictInfo.RenameCategoryDescriptions(oldPath, item->FullPath(), s_.Options);  // saved below
  }
  const std::string path = item->FullPath();
  // The mark and the description are written under the path after any rename; an empty description
  // deletes the stored one.
  s_.DictInfo.SetCategoryLocked(MarkKey(path), unbreakable);
  if (description.empty())
    s_.DictInfo.DeleteCategoryDescription(DescriptionKey(path));
  else
    s_.DictInfo.SetCategoryDescription(DescriptionKey(path), description);
  SaveInfo();
  s_.CategoryChoiceReload = true;
  return true;
}

void CategoryTreeEditor::SetUnbreakable(CategoryItem* item, bool unbreakable) {
  if (!item || item->Kind() != CategoryItemKind::Category) return;
  s_.DictInfo.SetCategoryLocked(MarkKey(item->FullPath()), unbreakable);
  SaveInfo();
  // The compile reads the marks: the counts shown no longer follow them.
  SetRecountNeeded(s_.State);
}

// ---- Keywords named on the frequency page ----

bool CategoryTreeEditor::RemoveWords(const std::vector<std::string>& words) {
  std::unordered_set<std::string> keys;
  // Empty words are skipped; matching uses the same case rule as Key.
  for (const std::string& w : words)
    if (!w.empty()) keys.insert(Key(w));
  if (keys.empty()) return true;
  // One pass in tree order with the path of the current item's ancestors;
  // an item that goes takes its subtree with it, so nothing below it is
  // looked at.
  std::vector<CategoryItem*> doomed;
  std::vector<std::string> paths;  // paths[level]: the item's path without the leading "\"
  CategoryItem* it = s_.Tree.First();
  while (it) {
    const std::string key = Key(it->Text());
    const size_t level = static_cast<size_t>(it->Level());
    paths.resize(level + 1);
    // Example: "Animals" at level 0 gives paths[0] = "ANIMALS" (case ignored). Its child "cat (1)"
    // then has key "CAT (1)", word "CAT" and path "ANIMALS\CAT". A keyword equal to any of the
    // three removes the item.
    paths[level] = level == 0 ? key : paths[level - 1] + "\\" + key;
    const bool entry = it->Kind() == CategoryItemKind::Entry;
    const size_t cut = key.find(" (");
    const std::string word = cut == std::string::npos ? key : key.substr(0, cut);
    const std::string path = entry ? (level == 0 ? word : paths[level - 1] + "\\" + word) : paths[level];
    if (keys.count(key) || (cut != std::string::npos && keys.count(word)) || keys.count(path)) {
      doomed.push_back(it);
      // The subtree is skipped, so the doomed items never overlap and RemoveItems gets separate
      // subtrees.
      it = CategoryTree::NextAfterSubtree(it);
    } else {
      it = CategoryTree::Next(it);
    }
  }
  if (doomed.empty()) return true;
  std::vector<std::string> entries;
  for (const CategoryItem* item : doomed) {
    // The entries are gathered before the removal so that Forget can drop them once the save
    // succeeded.
    const std::vector<std::string> more = EntriesIn(item);
    entries.insert(entries.end(), more.begin(), more.end());
  }
  const Snapshot before = Take();
  s_.Tree.RemoveItems(doomed);
  if (!Save(before)) return false;
  Forget(entries);
  return true;
}

// ---- The exclusion list ----

bool CategoryTreeEditor::RemoveExclusionWord(const std::string& word) {
  // Works on a copy: the first exact match goes, the file is written, and only then does the
  // session's list change.
  std::vector<std::string> words = s_.ExclusionWords;
  auto at = std::find(words.begin(), words.end(), word);
  if (at == words.end()) return false;
  words.erase(at);
  try {
    SaveExclusionFile(StoredPathFile(s_.Options.ExclusionL), words);
  } catch (const std::exception& e) {
    ShowErrorBox(s_.Ui, e.what());
    return false;
  }
  s_.ExclusionWords = std::move(words);
  return true;
}

bool CategoryTreeEditor::AddExclusionWords(std::string_view text) {
  try {
    // The session's list is replaced only when the call returns; a thrown error leaves it as it
    // was.
    s_.ExclusionWords = AddWordsToExclusionFile(s_.State, SplitSpaces(text), s_.Options.ExclusionL,
                                                s_.Options.CaseSensitive);
  } catch (const std::exception& e) {
    ShowErrorBox(s_.Ui, e.what());
    return false;
  }
  return true;
}

// The final list is built first and saved once: a failure leaves the file
// and the list as they were.
bool CategoryTreeEditor::ReplaceExclusionWord(const std::string& word, std::string_view text) {
  try {
    CompiledExclusionMatcher matcher(s_.Options.CaseSensitive);
    s_.ExclusionWords = ReplaceInExclusionList(word, SplitSpaces(text), s_.Options.ExclusionL, matcher);
  } catch (const std::exception& e) {
    ShowErrorBox(s_.Ui, e.what());
    return false;
  }
  // The replaced exclusion word makes the shown counts stale.
  SetRecountNeeded(s_.State);
  return true;
}

}  // namespace lexi
