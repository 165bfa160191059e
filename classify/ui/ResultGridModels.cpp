/*
 * Supplies the Qt models and the painter for the classification result grids. ClassGridModel keeps
 * one confusion result and builds a cell's text only when a view or writer asks for it, through
 * ClassGridCellAt. Its grid is square, with three more rows and columns than there are classes.
 * MultiLineDelegate paints and sizes every line of a cell. ClassGridSource hands the model's text
 * (lines joined by CR LF) and the view's column widths to the grid writers. ErrorListModel splits
 * each error line once into its record number and labels, finds the class columns to colour, and
 * cuts score fields out only on display.
 */
#include "classify/ui/ResultGridModels.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QTableView>
#include <string_view>
#include <unordered_map>

#include "engine/ui/QtText.h"

namespace lexi {

namespace result_grid_models_impl {

// Field i of a TAB-separated line ("" past its end).
std::string_view FieldAt(std::string_view line, size_t i) {
  // Skips i tabs and returns "" if there are fewer; e.g. "7\tA\tB" with i = 2 moves start to 2,
  // then to 4, and gives "B". For the last field find returns npos and substr clamps the length to
  // the end.
  size_t start = 0;
  for (; i > 0; --i) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) return {};
    start = tab + 1;
  }
  return line.substr(start, line.find('\t', start) - start);
}

QFont BoldFont() {
  // Starting from the application font keeps bold cells in the same family and size as the rest.
  QFont f = QApplication::font();
  f.setBold(true);
  return f;
}

}  // namespace result_grid_models_impl

// ---- The confusion matrix

void ClassGridModel::SetResult(ConfusionCounts counts, TestMeasures measures, std::vector<std::string> labels) {
  // A model reset rather than a data change, since the row and column counts follow the class
  // count.
  beginResetModel();
  counts_ = std::move(counts);
  measures_ = std::move(measures);
  labels_ = std::move(labels);
  hasResult_ = true;
  endResetModel();
}

void ClassGridModel::Clear() {
  beginResetModel();
  hasResult_ = false;
  endResetModel();
}

int ClassGridModel::rowCount(const QModelIndex& parent) const {
  // Class k sits in row k + 2 and column k + 1, e.g. with 2 classes the grid is 5 by 5 and its
  // diagonal is (2,1) and (3,2). With no result there are 0 rows and 0 columns.
  return parent.isValid() || !hasResult_ ? 0 : counts_.n + 3;
}

int ClassGridModel::columnCount(const QModelIndex& parent) const { return rowCount(parent); }

std::string ClassGridModel::CellText(int row, int column) const {
  // ClassGridCellAt takes the column before the row.
  return ClassGridCellAt(counts_, measures_, labels_, column, row).text;
}

QVariant ClassGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !hasResult_) return {};
  switch (role) {
    case Qt::DisplayRole: {
      QString text = ToQString(CellText(index.row(), index.column()));
      // The writers keep CR LF; the view is given plain LF line breaks.
      text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      return text;
    }
    case Qt::FontRole: {
      // The diagonal, without formatting the cell a second time.
      const int k = index.row() - 2;
      if (k >= 0 && k < counts_.n && index.column() == k + 1) return result_grid_models_impl::BoldFont();
      return {};
    }
    case Qt::TextAlignmentRole: {
      // Only cell (0,1) is centred; every other cell is right-aligned.
      const bool centred = index.row() == 0 && index.column() == 1;
      return QVariant::fromValue(Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignRight));
    }
    default: return {};
  }
}

void MultiLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // initStyleOption fills the copy's text, font and alignment from the model without changing the
  // caller's option.
  QStyleOptionViewItem o = option;
  initStyleOption(&o, index);
  const QString text = o.text;
  // The text is cleared before the style draws, so the style paints the background, focus and
  // selection without its own single-line, elided text.
  o.text.clear();
  // The cell's background, focus and selection as the style draws them.
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
  if (text.isEmpty()) return;
  painter->save();
  painter->setFont(o.font);
  const bool selected = o.state & QStyle::State_Selected;
  painter->setPen(o.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  // Inset 3 px on the sides and 1 px at the top and bottom; given the alignment flags, drawText
  // lays out every line of the text.
  painter->drawText(o.rect.adjusted(3, 1, -3, -1), int(o.displayAlignment), text);
  painter->restore();
}

QSize MultiLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem o = option;
  initStyleOption(&o, index);
  // With flags 0, size measures all the lines: the height covers every line and the width covers
  // the longest. The +8 and +4 are more than the insets paint takes.
  const QSize text = QFontMetrics(o.font).size(0, o.text);
  return {text.width() + 8, text.height() + 4};
}

ClassGridSource::ClassGridSource(const QTableView& view)
    : view_(view), model_(static_cast<const ClassGridModel&>(*view.model())) {}

int ClassGridSource::RowCount() const { return model_.rowCount(); }
int ClassGridSource::ColCount() const { return model_.columnCount(); }
std::string ClassGridSource::CellText(int row, int col) const { return model_.CellText(row, col); }
int ClassGridSource::ColumnWidth(int col) const { return view_.columnWidth(col); }

// ---- The error review

void ErrorListModel::SetErrors(const std::vector<std::string>& errors, const std::vector<std::string>& classes,
                               const std::function<std::string(const std::string&)>& label) {
  using result_grid_models_impl::FieldAt;
  beginResetModel();
  headers_ = {"Record #", "Actual", "Predicted"};
  for (const std::string& c : classes) headers_.push_back(label(c));
  std::unordered_map<std::string_view, int> column;
  // Class j's column is j + 3. The keys are views into classes, valid only during this call, and
  // emplace keeps the first of duplicate classes.
  for (size_t j = 0; j < classes.size(); ++j) column.emplace(classes[j], int(j) + 3);
  rows_.clear();
  rows_.reserve(errors.size());
  for (const std::string& line : errors) {
    Row row;
    row.line = line;
    const std::string actual(FieldAt(line, 1)), predicted(FieldAt(line, 2));
    // A class value missing from classes leaves -1, which matches no column, so nothing is
    // coloured.
    if (const auto at = column.find(actual); at != column.end()) row.actual = at->second;
    if (const auto at = column.find(predicted); at != column.end()) row.predicted = at->second;
    row.fields[0] = std::string(FieldAt(line, 0));
    row.fields[1] = label(actual);
    // An empty prediction stays empty instead of being passed to label.
    row.fields[2] = predicted.empty() ? predicted : label(predicted);
    rows_.push_back(std::move(row));
  }
  endResetModel();
}

void ErrorListModel::Clear() {
  beginResetModel();
  rows_.clear();
  headers_ = {"Record #", "Actual", "Predicted"};
  endResetModel();
}

int ErrorListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int ErrorListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(headers_.size());
}

QVariant ErrorListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Row& row = rows_[size_t(index.row())];
  const int column = index.column();
  const bool actual = column == row.actual, predicted = column == row.predicted;
  switch (role) {
    case Qt::DisplayRole:
      // Column c shows the line's field c, so class j's score is read from field j + 3. A line
      // with fewer fields shows empty cells.
      return ToQString(column < 3 ? std::string_view(row.fields[column])
                                  : result_grid_models_impl::FieldAt(row.line, size_t(column)));
    case Qt::FontRole:
      if (actual || predicted) return result_grid_models_impl::BoldFont();
      return {};
    case Qt::ForegroundRole:
      // Actual is tested first, so a column that is both actual and predicted is blue.
      if (actual) return QBrush(Qt::blue);
      if (predicted) return QBrush(Qt::red);
      return {};
    default: return {};
  }
}

QVariant ErrorListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || size_t(section) >= headers_.size())
    return {};
  return ToQString(headers_[size_t(section)]);
}

}  // namespace lexi
