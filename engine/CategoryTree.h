#pragma once
// The category tree: the categorization dictionary as a tree of items, each
// with its text, level, check box and expanded state. The main window shows
// this very model and the dictionary compile reads it (the checked items for
// "Select items", the expanded ones for "As shown"), so there is one tree.
//
// Item texts tell the kind of item: a rule begins with "@"; an entry ends in
// its weight in parentheses (it holds " ("); anything else is a category.
// A full path is "\" followed by the texts of the item's ancestors and its
// own text, joined by "\".
//
// Texts are cp1252. No Qt in here: the window wraps the tree in an item model
// and follows its changes through CategoryTreeObserver.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextFile.h"

namespace lexi {

class CategoryTree;

enum class CategoryItemKind { Category, Entry, Rule };

// The kind of an item told by its text.
CategoryItemKind KindOfItemText(std::string_view text);

class CategoryItem {
 public:
  const std::string& Text() const { return text_; }
  // 0 for a top-level item: the number of TABs before its line in the file.
  int Level() const { return level_; }
  bool Checked() const { return checked_; }
  bool Expanded() const { return expanded_; }
  CategoryItemKind Kind() const { return KindOfItemText(text_); }

  // Nothing for a top-level item.
  CategoryItem* Parent() const { return parent_ && parent_->level_ >= 0 ? parent_ : nullptr; }
  size_t ChildCount() const { return children_.size(); }
  bool HasChildren() const { return !children_.empty(); }
  CategoryItem* Child(size_t i) const { return children_[i].get(); }
  // Position among its parent's children (the row of the window's model).
  size_t Index() const;

  // "\" + the ancestors' texts and the item's text, joined by "\".
  std::string FullPath() const;
  // True when every ancestor is expanded, so the item is on screen.
  bool Displayed() const;

 private:
  friend class CategoryTree;
  void Renumber(size_t from);
  std::string text_;
  size_t row_ = 0;
  int level_ = -1;
  bool checked_ = true;
  bool expanded_ = false;
  CategoryItem* parent_ = nullptr;
  std::vector<std::unique_ptr<CategoryItem>> children_;
};

// The full path of the item's parent; "\" for a top-level item.
std::string GetTreeItemPath(const CategoryItem& item);

// Told about every change, in the order an item model needs: the Begin call
// before the tree changes, the End call after.
class CategoryTreeObserver {
 public:
  virtual ~CategoryTreeObserver() = default;
  virtual void BeginReset() {}
  virtual void EndReset() {}
  // `parent` is nothing for the top level.
  virtual void BeginInsert(CategoryItem* parent, size_t row) {}
  virtual void EndInsert() {}
  virtual void BeginRemove(CategoryItem* parent, size_t row) {}
  virtual void EndRemove() {}
  // Text, check box or expanded state changed.
  virtual void ItemChanged(CategoryItem* item) {}
};

// A dictionary text that cannot be read as a tree; the text names the file
// and the line.
class CategoryTreeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Limits of the tab-indented text: longer lines and deeper items are refused
// (a damaged or foreign file, never a dictionary).
inline constexpr size_t kMaxTreeLineLength = 4096;
inline constexpr int kMaxTreeDepth = 255;

class CategoryTree {
 public:
  CategoryTree();
  CategoryTree(const CategoryTree&) = delete;
  CategoryTree& operator=(const CategoryTree&) = delete;

  void SetObserver(CategoryTreeObserver* observer) { observer_ = observer; }

  // Top-level items.
  size_t TopCount() const { return root_.children_.size(); }
  CategoryItem* Top(size_t i) const { return root_.children_[i].get(); }
  bool Empty() const { return root_.children_.empty(); }
  // Number of items at all levels.
  size_t Count() const { return count_; }
  // Every item in tree order (depth first, as in the file).
  std::vector<CategoryItem*> Items() const;
  // The item after `item` in tree order, or nothing.
  static CategoryItem* Next(const CategoryItem* item);
  CategoryItem* First() const { return Empty() ? nullptr : Top(0); }
  // The first item whose full path is `path`, or nothing.
  CategoryItem* FindByPath(std::string_view path) const;

  // Editing. `parent` nothing means the top level. A change of text or
  // structure marks the tree modified; checks and expansion do not, since
  // the file does not hold them.
  void Clear();
  CategoryItem* AddChild(CategoryItem* parent, std::string text);
  CategoryItem* InsertChild(CategoryItem* parent, size_t row, std::string text);
  void Remove(CategoryItem* item);
  void SetText(CategoryItem* item, std::string text);
  void SetChecked(CategoryItem* item, bool checked);
  void SetExpanded(CategoryItem* item, bool expanded);
  void SetAllExpanded(bool expanded);
  // Moves `item` with its subtree to be child `row` of `newParent` (nothing:
  // the top level), the row counted without the item. Throws
  // CategoryTreeError, changing nothing, when newParent lies in the item's
  // own subtree or the subtree would end up too deep.
  void Move(CategoryItem* item, CategoryItem* newParent, size_t row);
  // Removes several items with their subtrees in one pass over each parent's
  // children (one reset for the window). Items inside another removed item
  // may be listed too.
  void RemoveItems(const std::vector<CategoryItem*>& items);
  // Orders the children of every item, and the top level, by `less` (a
  // stable sort); one reset for the window.
  template <class Less>
  void SortAll(Less less) {
    BeginBulk();
    SortLevel(&root_, less);
    EndBulk();
  }
  // The item after `item`'s subtree in tree order, or nothing.
  static CategoryItem* NextAfterSubtree(const CategoryItem* item);

  // The selected item (the first after a load), or nothing.
  CategoryItem* Selected() const { return selected_; }
  void SetSelected(CategoryItem* item) { selected_ = item; }

  // The tab-indented lines: one per item, in tree order, Level() TABs and
  // the text.
  std::vector<std::string> Lines() const;
  // Replaces the whole tree by the items of tab-indented lines; every item
  // checked and collapsed, the first one selected. A line more than one
  // level deeper than the line above it (or an indented first line), a line
  // longer than kMaxTreeLineLength, a level beyond kMaxTreeDepth or a zero
  // byte throws CategoryTreeError naming `sourceName` and the line number;
  // the tree is then left empty. `lineNumbers`, when given, holds the
  // number the message names for each line (the lines are a selection of
  // the file's, or a conversion of them); 0 leaves the number out.
  void SetLines(const std::vector<std::string>& lines, const std::string& sourceName,
                const std::vector<size_t>& lineNumbers = {});

  // The file whose contents the tree holds, as last loaded or saved, and
  // whether the tree was edited since.
  const std::filesystem::path& FileName() const { return fileName_; }
  bool Modified() const { return modified_; }
  // True when the last load of FileName() failed: that file is not
  // overwritten by this tree.
  bool LoadFailed() const { return loadFailed_; }
  // Size and time of FileName() when it was last loaded or saved.
  const std::optional<FileStamp>& DiskStamp() const { return diskStamp_; }
  // Counts the times the whole tree was replaced (read from lines or
  // cleared), so that lists kept beside it know when to be rebuilt.
  uint64_t Generation() const { return generation_; }
  void SetFileState(const std::filesystem::path& file, bool modified, bool loadFailed);

 private:
  void CountIn(CategoryItem* item, int delta);
  void BeginBulk();
  void EndBulk();
  template <class Less>
  static void SortLevel(CategoryItem* parent, Less& less) {
    auto& c = parent->children_;
    std::stable_sort(c.begin(), c.end(), [&](const auto& a, const auto& b) { return less(*a, *b); });
    parent->Renumber(0);
    for (auto& child : c)
      if (child->HasChildren()) SortLevel(child.get(), less);
  }
  CategoryItem root_;
  size_t count_ = 0;
  uint64_t generation_ = 0;
  CategoryItem* selected_ = nullptr;
  CategoryTreeObserver* observer_ = nullptr;
  std::filesystem::path fileName_;
  std::optional<FileStamp> diskStamp_;
  bool modified_ = false;
  bool loadFailed_ = false;
};

}  // namespace lexi
