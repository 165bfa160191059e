/*
 * Gives a tree view rows of one set height by installing a delegate that keeps the style's size
 * hint but replaces its height. The delegate itself stores the height, so reading it back needs no
 * other state.
 */
#include "mainwin/ui/CategoryTreeLook.h"

#include <QStyledItemDelegate>

namespace lexi {

namespace {

// Rows of one fixed height, whatever the font gives.
class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  int Height = 0;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(Height);
    return size;
  }
};

}  // namespace

void SetTreeLineHeight(QTreeView* view, int height) {
  // A second call reuses this model's delegate and only changes its height. Any other delegate the
  // view had is replaced.
  auto* delegate = dynamic_cast<FixedHeightDelegate*>(view->itemDelegate());
  if (!delegate) {
    delegate = new FixedHeightDelegate(view);
    view->setItemDelegate(delegate);
  }
  delegate->Height = height;
  // The view measures its rows again.
  view->doItemsLayout();
}

int TreeLineHeight(const QTreeView* view) {
  const auto* delegate = dynamic_cast<const FixedHeightDelegate*>(view->itemDelegate());
  // Also 0 when the view's delegate is of another type.
  return delegate ? delegate->Height : 0;
}

}  // namespace lexi
