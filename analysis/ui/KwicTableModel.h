#pragma once
// The keyword-in-context grid `KwicGrid` as a table model over the
// search's rows in the order of the last sort: no widget or string per
// cell, each cell's text made when it is shown.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <vector>

#include "analysis/KwicGrid.h"

namespace lexi {

class KwicTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  KwicTableModel(const std::vector<KwicRow>& rows, const std::vector<size_t>& order, const KwicGridShape& shape,
                 QObject* parent = nullptr);
  // The rows, their order or the columns changed.
  void Refill();
  // Column 0 of this row is drawn in the highlight-text colour (-1: none);
  // the view passes its selected row, and a refill clears it with the
  // view's selection.
  void SetSelectedRow(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const std::vector<KwicRow>& rows_;
  const std::vector<size_t>& order_;
  const KwicGridShape& shape_;
  std::vector<std::string> headings_;
  int selectedRow_ = -1;
};

// How the grid draws a cell: the left context cut at its left end, so the
// words right before the keyword always show, and a line break inside a
// context as one space (the model keeps the texts as found).
class KwicCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The text as one line: every CR LF pair, CR, LF or line separator
// becomes one space.
QString OneLine(QString text);

}  // namespace lexi
