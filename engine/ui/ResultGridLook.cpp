#include "engine/ui/ResultGridLook.h"

#include "engine/ui/PlatformPalette.h"

namespace lexi {

ResultGridDelegate::ResultGridDelegate(GridKind kind, QAbstractItemView* view)
    : QStyledItemDelegate(view), kind_(kind), view_(view) {
  view->setItemDelegate(this);
  view->setAlternatingRowColors(false);
}

void ResultGridDelegate::SetGuidelines(bool on) {
  guidelines_ = on;
  view_->viewport()->update();
}

void ResultGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  switch (GridCellAlignment(kind_, index.column())) {
    case CellAlignment::Left: option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter; break;
    case CellAlignment::Center: option->displayAlignment = Qt::AlignCenter; break;
    case CellAlignment::Right: option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter; break;
  }
  GridCellState cell;
  cell.guidelines = guidelines_;
  cell.selected = option->state & QStyle::State_Selected;
  cell.row = index.row() + 1;  // the grid's row 0 is the heading
  cell.column = index.column();
  // The colours are ours: the style paints no selection of its own.
  option->state &= ~QStyle::State_Selected;
  const auto colors = GridCellColor(cell);
  if (!colors) {
    // The grid's own colour, painted over the selection the view draws
    // under each cell.
    option->backgroundBrush = option->palette.brush(QPalette::Base);
    return;
  }
  option->backgroundBrush = ToQColor(colors->background, option->palette);
  // A colour the model gives (the greyed text of a running pass) stays.
  if (!index.data(Qt::ForegroundRole).isValid())
    option->palette.setColor(QPalette::Text, ToQColor(colors->text, option->palette));
}

}  // namespace lexi
