#pragma once
// The category tree as an item model: a view of the session's one
// CategoryTree (no copy of its items), following its changes through
// CategoryTreeObserver. Check boxes show while `Checkable` says so and
// write the tree's own flag; the item pictures follow TreeItemImage.
#include <QAbstractItemModel>
#include <QIcon>
#include <QTreeView>
#include <array>
#include <functional>

#include "engine/CategoryTree.h"

namespace lexi {

class CategoryTreeModel : public QAbstractItemModel, public CategoryTreeObserver {
  Q_OBJECT
 public:
  explicit CategoryTreeModel(CategoryTree& tree, QObject* parent = nullptr);
  ~CategoryTreeModel() override;

  // "Select items" is ticked: the items show check boxes.
  std::function<bool()> Checkable;
  // The category's full path is marked unbreakable.
  std::function<bool(const CategoryItem&)> IsLocked;

  CategoryItem* ItemOf(const QModelIndex& index) const;
  QModelIndex IndexOf(const CategoryItem* item) const;
  // The tree's pictures, by TreeImage.
  static const std::array<QIcon, 5>& Images();

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // CategoryTreeObserver
  void BeginReset() override;
  void EndReset() override;
  void BeginInsert(CategoryItem* parent, size_t row) override;
  void EndInsert() override;
  void BeginRemove(CategoryItem* parent, size_t row) override;
  void EndRemove() override;
  void ItemChanged(CategoryItem* item) override;

 signals:
  // The user ticked or unticked an item's box.
  void CheckChanged(CategoryItem* item);
  // An item's expanded state changed in the tree (the view follows it).
  void ExpandedChanged(const QModelIndex& index, bool expanded);
  // The whole tree was replaced.
  void Reset();

 private:
  CategoryTree& tree_;
};

// A dialog's read-only view of its own copy of a dictionary tree: no header,
// no unbreakable marks, check boxes when `checkable`. Returns the model,
// owned by the view.
CategoryTreeModel* ShowCopyTree(QTreeView* view, const char* name, CategoryTree& tree, bool checkable);

}  // namespace lexi
