/*
 * Presents the session's CategoryTree to Qt views without copying it. Each index carries a pointer
 * to its CategoryItem, its row comes from the item's Index() and its parent from Parent(). The
 * tree calls the observer methods so the model can bracket resets, single-row inserts and removals
 * as Qt requires, and re-announce changed items with their expanded state. Check boxes and lock
 * pictures depend on the Checkable and IsLocked callbacks, which may be left empty. The five item
 * pictures are drawn in code on 16-pixel pixmaps.
 */
#include "mainwin/ui/CategoryTreeModel.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "mainwin/DictionaryPageRules.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

namespace categorytreemodel_impl {

constexpr int kImageSize = 16;

// Starts transparent so only the drawn shapes show in the icon.
QPixmap Blank() {
  QPixmap p(kImageSize, kImageSize);
  p.fill(Qt::transparent);
  return p;
}

// The open folder draws a shorter body with a lighter slanted flap over it; the closed one is a
// single larger box under the same tab.
void DrawFolder(QPainter& g, bool open) {
  g.setPen(QColor(150, 110, 20));
  g.setBrush(QColor(240, 200, 80));
  g.drawRect(1, 3, 6, 2);  // the tab
  if (open) {
    g.drawRect(1, 5, 12, 8);
    QPainterPath flap;
    flap.moveTo(3, 8);
    flap.lineTo(15, 8);
    flap.lineTo(13, 14);
    flap.lineTo(1, 14);
    flap.closeSubpath();
    g.setBrush(QColor(252, 226, 130));
    g.drawPath(flap);
  } else {
    g.drawRect(1, 5, 13, 9);
  }
}

QIcon FolderImage(bool open) {
  QPixmap p = Blank();
  QPainter g(&p);
  DrawFolder(g, open);
  return QIcon(p);
}

// The closed folder with a small padlock drawn over its lower right.
QIcon LockedImage() {
  QPixmap p = Blank();
  QPainter g(&p);
  DrawFolder(g, false);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(60, 60, 60), 1.5));
  g.setBrush(Qt::NoBrush);
  g.drawArc(QRectF(8, 5, 5, 6), 0, 180 * 16);  // the shackle
  g.setPen(QColor(60, 60, 60));
  g.setBrush(QColor(200, 200, 200));
  g.drawRect(QRectF(7, 8, 7, 6));
  return QIcon(p);
}

QIcon EntryImage() {
  QPixmap p = Blank();
  QPainter g(&p);
  g.setPen(QColor(70, 90, 140));
  g.setBrush(Qt::white);
  g.drawRect(3, 1, 10, 14);
  for (int y = 4; y <= 11; y += 3) g.drawLine(5, y, 11, y);
  return QIcon(p);
}

QIcon RuleImage() {
  QPixmap p = Blank();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QColor(120, 40, 120));
  g.setBrush(QColor(235, 210, 240));
  g.drawEllipse(QRectF(1, 1, 14, 14));
  QFont f = g.font();
  f.setPixelSize(11);
  f.setBold(true);
  g.setFont(f);
  g.drawText(QRect(0, 0, kImageSize, kImageSize), Qt::AlignCenter, "@");
  return QIcon(p);
}

}  // namespace categorytreemodel_impl

CategoryTreeModel::CategoryTreeModel(CategoryTree& tree, QObject* parent) : QAbstractItemModel(parent), tree_(tree) {
  tree_.SetObserver(this);
}

// The tree may already be gone (it belongs to the session): the window
// detaches the model before the session goes.
CategoryTreeModel::~CategoryTreeModel() = default;

const std::array<QIcon, 5>& CategoryTreeModel::Images() {
  using namespace categorytreemodel_impl;
  // Built once, on the first call, and shared by every model.
  static const std::array<QIcon, 5> images = {FolderImage(false), FolderImage(true), EntryImage(), LockedImage(),
                                              RuleImage()};
  return images;
}

CategoryItem* CategoryTreeModel::ItemOf(const QModelIndex& index) const {
  // The pointer is the one that createIndex stored in index() or IndexOf().
  return index.isValid() ? static_cast<CategoryItem*>(index.internalPointer()) : nullptr;
}

QModelIndex CategoryTreeModel::IndexOf(const CategoryItem* item) const {
  if (!item) return {};
  // The row is the item's position among its siblings, as Index() reports it; the model has only
  // column 0.
  return createIndex(static_cast<int>(item->Index()), 0, const_cast<CategoryItem*>(item));
}

QModelIndex CategoryTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // Gives an invalid index for a negative row, for any other column, or for a row past the end,
  // e.g. row 3 when the parent has 3 children.
  if (column != 0 || row < 0) return {};
  const CategoryItem* p = ItemOf(parent);
  // An invalid parent means the top level, whose items come from the tree itself.
  const size_t count = p ? p->ChildCount() : tree_.TopCount();
  if (static_cast<size_t>(row) >= count) return {};
  return createIndex(row, 0, p ? p->Child(static_cast<size_t>(row)) : tree_.Top(static_cast<size_t>(row)));
}

QModelIndex CategoryTreeModel::parent(const QModelIndex& child) const {
  const CategoryItem* item = ItemOf(child);
  // IndexOf turns a null parent into the invalid root index.
  return item ? IndexOf(item->Parent()) : QModelIndex();
}

int CategoryTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children.
  if (parent.column() > 0) return 0;
  const CategoryItem* p = ItemOf(parent);
  return static_cast<int>(p ? p->ChildCount() : tree_.TopCount());
}

int CategoryTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant CategoryTreeModel::data(const QModelIndex& index, int role) const {
  const CategoryItem* item = ItemOf(index);
  if (!item) return {};
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(item->Text());
    case Qt::DecorationRole: {
      // Only categories can show the lock, and only when IsLocked is set; an empty callback counts
      // as not locked.
      const bool locked = item->Kind() == CategoryItemKind::Category && IsLocked && IsLocked(*item);
      return Images()[static_cast<size_t>(TreeItemImage(*item, locked))];
    }
    case Qt::CheckStateRole:
      // An empty or false Checkable gives no check state, so the view draws no box.
      if (Checkable && Checkable()) return item->Checked() ? Qt::Checked : Qt::Unchecked;
      return {};
    default:
      return {};
  }
}

bool CategoryTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  CategoryItem* item = ItemOf(index);
  if (!item || role != Qt::CheckStateRole) return false;
  const bool checked = value.toInt() == Qt::Checked;
  // An unchanged state succeeds without writing the tree or emitting CheckChanged.
  if (item->Checked() == checked) return true;
  tree_.SetChecked(item, checked);
  emit CheckChanged(item);
  return true;
}

Qt::ItemFlags CategoryTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (Checkable && Checkable()) f |= Qt::ItemIsUserCheckable;
  return f;
}

void CategoryTreeModel::BeginReset() { beginResetModel(); }

void CategoryTreeModel::EndReset() {
  endResetModel();
  // Emitted after endResetModel, so listeners see the new rows.
  emit Reset();
}

void CategoryTreeModel::BeginInsert(CategoryItem* parent, size_t row) {
  const int r = static_cast<int>(row);
  beginInsertRows(IndexOf(parent), r, r);
}

void CategoryTreeModel::EndInsert() { endInsertRows(); }

void CategoryTreeModel::BeginRemove(CategoryItem* parent, size_t row) {
  const int r = static_cast<int>(row);
  beginRemoveRows(IndexOf(parent), r, r);
}

void CategoryTreeModel::EndRemove() { endRemoveRows(); }

// Also sent when only the text or check flag changed; receivers re-apply the expanded state each
// time.
void CategoryTreeModel::ItemChanged(CategoryItem* item) {
  const QModelIndex i = IndexOf(item);
  emit dataChanged(i, i);
  emit ExpandedChanged(i, item->Expanded());
}

CategoryTreeModel* ShowCopyTree(QTreeView* view, const char* name, CategoryTree& tree, bool checkable) {
  view->setObjectName(name);
  view->setHeaderHidden(true);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* model = new CategoryTreeModel(tree, view);
  // The value is captured here, so the model's checkability never changes afterwards.
  model->Checkable = [checkable] { return checkable; };
  // Copies never show the unbreakable picture.
  model->IsLocked = [](const CategoryItem&) { return false; };
  view->setModel(model);
  return model;
}

}  // namespace lexi
