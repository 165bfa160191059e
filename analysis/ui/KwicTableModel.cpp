/*
 * Serves the keyword-in-context rows to a table view without copying them. The model holds
 * references to the dialog's row vector, its sort order and the column shape, so the owner must
 * keep those alive and call Refill after changing any of them. Each cell's text is built on
 * request from the row reached through the order vector, and the delegate then flattens line
 * breaks and cuts the left context from its left end.
 */
#include "analysis/ui/KwicTableModel.h"

#include <QApplication>
#include <QPalette>

#include "engine/ui/QtText.h"

namespace lexi {

KwicTableModel::KwicTableModel(const std::vector<KwicRow>& rows, const std::vector<size_t>& order,
                               const KwicGridShape& shape, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), order_(order), shape_(shape), headings_(KwicGridHeadings(shape)) {}

void KwicTableModel::Refill() {
  // The view drops its cached rows and selection between begin and end, so the headings are
  // recomputed inside the bracket, before the view asks for them again.
  beginResetModel();
  headings_ = KwicGridHeadings(shape_);
  selectedRow_ = -1;  // the view's selection goes with the reset
  endResetModel();
}

void KwicTableModel::SetSelectedRow(int row) {
  const int old = selectedRow_;
  selectedRow_ = row;
  // Only column 0 of the old and new rows is repainted, since only that cell's colour depends on
  // the selection; an out-of-range value such as -1 emits nothing.
  if (old >= 0 && old < rowCount()) emit dataChanged(index(old, 0), index(old, 0), {Qt::ForegroundRole});
  if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, 0), {Qt::ForegroundRole});
}

int KwicTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int KwicTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shape_.ColumnCount();
}

QVariant KwicTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
      // order_ maps the view's row to a position in rows_, so row 0 shows rows_[order_[0]], the
      // first row of the last sort.
      return ToQString(KwicCellText(rows_[order_[static_cast<size_t>(index.row())]], index.column(), shape_));
    case Qt::TextAlignmentRole:
      // `KwicGridGetAlignment`: the left context against the keyword, the
      // right context after it, the rest centred.
      if (index.column() == 1) return int(Qt::AlignRight | Qt::AlignVCenter);
      if (index.column() == 3) return int(Qt::AlignLeft | Qt::AlignVCenter);
      return int(Qt::AlignCenter);
    case Qt::ForegroundRole:
      // `KwicGridGetCellColor`.
      if (index.column() == 0 && index.row() == selectedRow_)
        return QApplication::palette().color(QPalette::HighlightedText);
      return {};
    default:
      return {};
  }
}

QVariant KwicTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // Sections past the headings get no text, so a shape whose column count exceeds its headings
  // leaves those headers blank.
  if (section < 0 || static_cast<size_t>(section) >= headings_.size()) return {};
  return ToQString(headings_[static_cast<size_t>(section)]);
}

QString OneLine(QString text) {
  // The item view has already turned each LF into a line separator.
  for (const QChar lf : {QChar(u'\n'), QChar(QChar::LineSeparator)}) text.replace(QString(u'\r') + lf, QString(u' '));
  // The pairs are replaced before the single characters; the other way round, "a\r\nb" would
  // become "a  b" with two spaces instead of "a b".
  for (const QChar end : {QChar(u'\r'), QChar(u'\n'), QChar(QChar::LineSeparator)}) text.replace(end, u' ');
  return text;
}

void KwicCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->text = OneLine(option->text);
  // Eliding on the left drops the far end of the left context, keeping the words next to the
  // keyword visible.
  if (index.column() == 1) option->textElideMode = Qt::ElideLeft;
}

}  // namespace lexi
