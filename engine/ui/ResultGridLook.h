#pragma once
// The look of the result grids on screen: the cells' colours with the
// grid's "Guidelines" toggle up or down, and their alignment, as
// GridCellColor and GridCellAlignment say. Set on a view, it replaces the
// style's own selection and row colours.
#include <QAbstractItemView>
#include <QStyledItemDelegate>

#include "engine/GridPrint.h"

namespace lexi {

class ResultGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  // Installs itself as the view's item delegate.
  ResultGridDelegate(GridKind kind, QAbstractItemView* view);
  bool Guidelines() const { return guidelines_; }
  // `FGridClick`, `CGridClick`, `PGridClick`: the toggle changed; the grid
  // is repainted.
  void SetGuidelines(bool on);

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  GridKind kind_;
  QAbstractItemView* view_;
  bool guidelines_ = false;
};

}  // namespace lexi
