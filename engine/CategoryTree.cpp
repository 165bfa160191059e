/*
 * Keeps a tree of category items, each owned by its parent through unique_ptr, under a hidden root
 * that the walks recognise by its negative level. Every item's row_ equals its index among its
 * siblings, which Renumber restores after each insert or erase. count_ tracks the number of items.
 * Next gives a preorder walk that Items, Lines, FindByPath and SetAllExpanded use. Each structural
 * change is bracketed by a Begin and End call on the observer, and structural or text changes set
 * modified_.
 */
#include "engine/CategoryTree.h"

#include <algorithm>
#include <unordered_set>

namespace lexi {

namespace cattree_detail {

// The starting item counts once. Every child pushed adds one, so an item with two leaf children
// gives 3.
size_t SubtreeSize(const CategoryItem* item) {
  size_t n = 1;
  std::vector<const CategoryItem*> stack{item};
  while (!stack.empty()) {
    const CategoryItem* it = stack.back();
    stack.pop_back();
    for (size_t i = 0; i < it->ChildCount(); ++i) {
      ++n;
      stack.push_back(it->Child(i));
    }
  }
  return n;
}

// The walk goes up through Parent(); an item counts as containing itself.
bool Contains(const CategoryItem* ancestor, const CategoryItem* item) {
  for (const CategoryItem* p = item; p; p = p->Parent())
    if (p == ancestor) return true;
  return false;
}

}  // namespace cattree_detail

// "@x" is a rule and "Foo (3)" is an entry. The '@' test comes first, so "@a (b)" is still a rule.
CategoryItemKind KindOfItemText(std::string_view text) {
  if (!text.empty() && text.front() == '@') return CategoryItemKind::Rule;
  if (text.find(" (") != std::string_view::npos) return CategoryItemKind::Entry;
  return CategoryItemKind::Category;
}

size_t CategoryItem::Index() const { return row_; }

// Children from `from` on get their row_ set to their new index; this must follow every insert or
// erase at that position.
void CategoryItem::Renumber(size_t from) {
  for (size_t i = from; i < children_.size(); ++i) children_[i]->row_ = i;
}

// Collects this item and its ancestors through Parent(), then writes a backslash and the text of
// each from the top down.
std::string CategoryItem::FullPath() const {
  std::vector<const CategoryItem*> chain;
  for (const CategoryItem* p = this; p; p = p->Parent()) chain.push_back(p);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    path += '\\';
    path += (*it)->text_;
  }
  return path;
}

// Only the ancestors' expanded flags count; the item's own flag does not affect whether it is
// shown.
bool CategoryItem::Displayed() const {
  for (const CategoryItem* p = Parent(); p; p = p->Parent())
    if (!p->expanded_) return false;
  return true;
}

std::string GetTreeItemPath(const CategoryItem& item) {
  const CategoryItem* parent = item.Parent();
  return parent ? parent->FullPath() : std::string("\\");
}

CategoryTree::CategoryTree() { root_.expanded_ = true; }

std::vector<CategoryItem*> CategoryTree::Items() const {
  std::vector<CategoryItem*> items;
  items.reserve(count_);
  for (CategoryItem* it = First(); it; it = Next(it)) items.push_back(it);
  return items;
}

// Preorder: the first child, or else the next sibling of the nearest ancestor (the item included)
// that has one. The level_ >= 0 test stops at the root, so the last item yields nullptr.
CategoryItem* CategoryTree::Next(const CategoryItem* item) {
  if (item->HasChildren()) return item->Child(0);
  for (const CategoryItem* it = item; it && it->level_ >= 0; it = it->parent_) {
    const auto& siblings = it->parent_->children_;
    size_t i = it->Index();
    if (i + 1 < siblings.size()) return siblings[i + 1].get();
  }
  return nullptr;
}

// A linear preorder search that builds FullPath for each item; the first match wins.
CategoryItem* CategoryTree::FindByPath(std::string_view path) const {
  for (CategoryItem* it = First(); it; it = Next(it))
    if (it->FullPath() == path) return it;
  return nullptr;
}

void CategoryTree::CountIn(CategoryItem* item, int delta) {
  size_t n = cattree_detail::SubtreeSize(item);
  // The whole subtree size is added or taken off; only the sign of delta matters.
  count_ = delta > 0 ? count_ + n : count_ - n;
}

void CategoryTree::Clear() {
  if (observer_) observer_->BeginReset();
  root_.children_.clear();
  count_ = 0;
  // generation_ changes on every Clear and SetLines. selected_ is dropped because all items are
  // destroyed.
  ++generation_;
  selected_ = nullptr;
  modified_ = true;
  if (observer_) observer_->EndReset();
}

CategoryItem* CategoryTree::AddChild(CategoryItem* parent, std::string text) {
  CategoryItem* p = parent ? parent : &root_;
  return InsertChild(parent, p->children_.size(), std::move(text));
}

CategoryItem* CategoryTree::InsertChild(CategoryItem* parent, size_t row, std::string text) {
  CategoryItem* p = parent ? parent : &root_;
  // The depth check throws before the observer is told anything, so a failed insert leaves the
  // tree unchanged.
  if (p->level_ + 1 > kMaxTreeDepth) throw CategoryTreeError("The category tree cannot be more than 255 levels deep.");
  // A row past the end appends.
  row = std::min(row, p->children_.size());
  if (observer_) observer_->BeginInsert(parent, row);
  auto item = std::make_unique<CategoryItem>();
  item->text_ = std::move(text);
  item->level_ = p->level_ + 1;
  item->parent_ = p;
  CategoryItem* raw = item.get();
  p->children_.insert(p->children_.begin() + static_cast<std::ptrdiff_t>(row), std::move(item));
  // Renumbering starts at row because every later sibling shifts up by one.
  p->Renumber(row);
  ++count_;
  modified_ = true;
  if (observer_) observer_->EndInsert();
  return raw;
}

void CategoryTree::Remove(CategoryItem* item) {
  CategoryItem* p = item->parent_;
  size_t row = item->Index();
  if (observer_) observer_->BeginRemove(item->Parent(), row);
  // The selection is dropped when it lies in the subtree about to be destroyed.
  if (selected_ && cattree_detail::Contains(item, selected_)) selected_ = nullptr;
  // The subtree is counted before the erase, because erasing destroys it.
  CountIn(item, -1);
  p->children_.erase(p->children_.begin() + static_cast<std::ptrdiff_t>(row));
  p->Renumber(row);
  modified_ = true;
  if (observer_) observer_->EndRemove();
}

void CategoryTree::SetText(CategoryItem* item, std::string text) {
  // Setting the same text neither marks the tree modified nor notifies; SetChecked and SetExpanded
  // never set modified_.
  if (item->text_ == text) return;
  item->text_ = std::move(text);
  modified_ = true;
  if (observer_) observer_->ItemChanged(item);
}

void CategoryTree::SetChecked(CategoryItem* item, bool checked) {
  if (item->checked_ == checked) return;
  item->checked_ = checked;
  if (observer_) observer_->ItemChanged(item);
}

void CategoryTree::SetExpanded(CategoryItem* item, bool expanded) {
  if (item->expanded_ == expanded) return;
  item->expanded_ = expanded;
  if (observer_) observer_->ItemChanged(item);
}

void CategoryTree::SetAllExpanded(bool expanded) {
  // Next ignores the expanded flags, so collapsed subtrees are reached as well.
  for (CategoryItem* it = First(); it; it = Next(it)) SetExpanded(it, expanded);
}

// Works like Next but never descends into the item's children.
CategoryItem* CategoryTree::NextAfterSubtree(const CategoryItem* item) {
  for (const CategoryItem* it = item; it && it->level_ >= 0; it = it->parent_) {
    const auto& siblings = it->parent_->children_;
    size_t i = it->Index();
    if (i + 1 < siblings.size()) return siblings[i + 1].get();
  }
  return nullptr;
}

namespace cattree_detail {

// Gives the number of levels below the item, 0 for a leaf.
int SubtreeDepth(const CategoryItem* item) {
  int depth = 0;
  std::vector<std::pair<const CategoryItem*, int>> stack{{item, 0}};
  while (!stack.empty()) {
    auto [it, d] = stack.back();
    stack.pop_back();
    depth = std::max(depth, d);
    for (size_t i = 0; i < it->ChildCount(); ++i) stack.push_back({it->Child(i), d + 1});
  }
  return depth;
}

}  // namespace cattree_detail

void CategoryTree::Move(CategoryItem* item, CategoryItem* newParent, size_t row) {
  CategoryItem* p = newParent ? newParent : &root_;
  // Contains counts the item itself, so moving an item under itself is also rejected.
  if (newParent && cattree_detail::Contains(item, newParent))
    throw CategoryTreeError("An item cannot be moved into its own subtree.");
  // The moved item lands at p->level_ + 1 and its deepest descendant SubtreeDepth levels below
  // that.
  if (p->level_ + 1 + cattree_detail::SubtreeDepth(item) > kMaxTreeDepth)
    throw CategoryTreeError("The category tree cannot be more than 255 levels deep.");
  CategoryItem* old = item->parent_;
  const size_t oldRow = item->Index();
  if (observer_) observer_->BeginRemove(item->Parent(), oldRow);
  // Ownership is taken before the erase, so the subtree survives between the removal and the
  // insert.
  std::unique_ptr<CategoryItem> owned = std::move(old->children_[oldRow]);
  old->children_.erase(old->children_.begin() + static_cast<std::ptrdiff_t>(oldRow));
  old->Renumber(oldRow);
  if (observer_) observer_->EndRemove();

  // The row is clamped after the removal, so within the same parent it counts positions with the
  // item already taken out.
  row = std::min(row, p->children_.size());
  if (observer_) observer_->BeginInsert(newParent, row);
  owned->parent_ = p;
  // Example: an item at level 3 moved under a level 0 parent gets a shift of 0 + 1 - 3 = -2,
  // applied to its whole subtree; count_ is unchanged.
  const int shift = p->level_ + 1 - owned->level_;
  if (shift != 0) {
    std::vector<CategoryItem*> stack{owned.get()};
    while (!stack.empty()) {
      CategoryItem* it = stack.back();
      stack.pop_back();
      it->level_ += shift;
      for (auto& child : it->children_) stack.push_back(child.get());
    }
  }
  p->children_.insert(p->children_.begin() + static_cast<std::ptrdiff_t>(row), std::move(owned));
  p->Renumber(row);
  modified_ = true;
  if (observer_) observer_->EndInsert();
}

void CategoryTree::RemoveItems(const std::vector<CategoryItem*>& items) {
  if (items.empty()) return;
  std::unordered_set<const CategoryItem*> doomed(items.begin(), items.end());
  BeginBulk();
  // Only the top-most of the listed items need removing; their parents
  // are compacted once each.
  std::unordered_set<CategoryItem*> parents;
  for (CategoryItem* item : items) {
    bool inside = false;
    // An item with a listed ancestor is skipped: removing the ancestor takes it along, and
    // counting it again would overcount.
    for (const CategoryItem* a = item->Parent(); a && !inside; a = a->Parent()) inside = doomed.count(a) != 0;
    if (inside) continue;
    if (selected_ && cattree_detail::Contains(item, selected_)) selected_ = nullptr;
    CountIn(item, -1);
    parents.insert(item->parent_);
  }
  for (CategoryItem* p : parents) {
    auto& c = p->children_;
    // One remove_if pass per parent erases all of its listed children; listed items nested deeper
    // are destroyed with their ancestor.
    c.erase(std::remove_if(c.begin(), c.end(), [&](const auto& child) { return doomed.count(child.get()) != 0; }),
            c.end());
    // Renumbering starts at 0 because the removals can be anywhere among the children.
    p->Renumber(0);
  }
  modified_ = true;
  EndBulk();
}

void CategoryTree::BeginBulk() {
  if (observer_) observer_->BeginReset();
}

void CategoryTree::EndBulk() {
  modified_ = true;
  if (observer_) observer_->EndReset();
}

std::vector<std::string> CategoryTree::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(count_);
  for (const CategoryItem* it = First(); it; it = Next(it)) {
    // Each line is level_ TABs and then the text, with none for a top-level item; this is the form
    // SetLines reads.
    std::string line(static_cast<size_t>(it->level_), '\t');
    line += it->text_;
    lines.push_back(std::move(line));
  }
  return lines;
}

void CategoryTree::SetLines(const std::vector<std::string>& lines, const std::string& sourceName,
                            const std::vector<size_t>& lineNumbers) {
  if (observer_) observer_->BeginReset();
  root_.children_.clear();
  count_ = 0;
  ++generation_;
  selected_ = nullptr;
  try {
    // The last item of each level on the way down to the current line.
    std::vector<CategoryItem*> path{&root_};
    for (size_t n = 0; n < lines.size(); ++n) {
      const std::string& line = lines[n];
      // With no lineNumbers the count is 1-based; a number of 0 gives the message "A line of"
      // instead.
      const size_t number = lineNumbers.empty() ? n + 1 : lineNumbers[n];
      std::string where = number ? "Line " + std::to_string(number) + " of " + sourceName : "A line of " + sourceName;
      // The length limit counts the leading TABs too.
      if (line.size() > kMaxTreeLineLength)
        throw CategoryTreeError(where + " is too long (" + std::to_string(line.size()) +
                                " characters; at most " + std::to_string(kMaxTreeLineLength) + " are allowed).");
      if (line.find('\0') != std::string::npos)
        throw CategoryTreeError(where + " holds a zero byte: the file is damaged or is not a text file.");
      size_t depth = line.find_first_not_of('\t');
      // A line of only TABs has its depth set to the whole length and gets empty text.
      if (depth == std::string::npos) depth = line.size();
      if (depth > static_cast<size_t>(kMaxTreeDepth))
        throw CategoryTreeError(where + " is more than " + std::to_string(kMaxTreeDepth) + " levels deep.");
      // path holds the root plus one item per level of the line before, so a line can be at most
      // one deeper. Example: after a depth-0 line, a depth-3 line has 1 allowed and is reported as
      // 3 - 0 = 3 levels deeper.
      size_t deepestAllowed = path.size() - 1;  // one below the line above
      if (depth > deepestAllowed) {
        // For the first line path holds only the root, so any leading TAB fails.
        if (n == 0)
          throw CategoryTreeError(where + " begins with a TAB: the first line must be a top-level category.");
        throw CategoryTreeError(where + " is " + std::to_string(depth - (deepestAllowed - 1)) +
                                " levels deeper than the line above it; an item can be at most one level "
                                "deeper than the item before it.");
      }
      // Deeper entries are dropped, so the parent is the last item seen at depth - 1, or the root.
      path.resize(depth + 1);
      CategoryItem* parent = path.back();
      auto item = std::make_unique<CategoryItem>();
      item->text_ = line.substr(depth);
      item->level_ = static_cast<int>(depth);
      item->parent_ = parent;
      // Items are only appended here, so row_ is set directly and no Renumber is needed.
      item->row_ = parent->children_.size();
      path.push_back(item.get());
      parent->children_.push_back(std::move(item));
      ++count_;
    }
  } catch (...) {
    root_.children_.clear();
    count_ = 0;
    if (observer_) observer_->EndReset();
    throw;
  }
  // The first item is selected, or null for no lines. modified_ is false because the tree matches
  // its source.
  selected_ = First();
  modified_ = false;
  if (observer_) observer_->EndReset();
}

void CategoryTree::SetFileState(const std::filesystem::path& file, bool modified, bool loadFailed) {
  fileName_ = file;
  // diskStamp_ comes from StampOf for the given file.
  diskStamp_ = StampOf(file);
  modified_ = modified;
  loadFailed_ = loadFailed;
}

}  // namespace lexi
