#include "classify/ui/ResultGridModels.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QTableView>

#include "engine/ui/QtText.h"

namespace lexi {

namespace result_grid_models_impl {

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

QFont BoldFont() {
  QFont f = QApplication::font();
  f.setBold(true);
  return f;
}

}  // namespace result_grid_models_impl

// ---- The confusion matrix

void ClassGridModel::SetResult(ConfusionCounts counts, TestMeasures measures, std::vector<std::string> labels) {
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
  return parent.isValid() || !hasResult_ ? 0 : counts_.n + 3;
}

int ClassGridModel::columnCount(const QModelIndex& parent) const { return rowCount(parent); }

std::string ClassGridModel::CellText(int row, int column) const {
  return ClassGridCellAt(counts_, measures_, labels_, column, row).text;
}

QVariant ClassGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !hasResult_) return {};
  switch (role) {
    case Qt::DisplayRole: {
      QString text = ToQString(CellText(index.row(), index.column()));
      text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      return text;
    }
    case Qt::FontRole:
      if (ClassGridCellAt(counts_, measures_, labels_, index.column(), index.row()).bold)
        return result_grid_models_impl::BoldFont();
      return {};
    case Qt::TextAlignmentRole: {
      const bool centred = index.row() == 0 && index.column() == 1;
      return QVariant::fromValue(Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignRight));
    }
    default: return {};
  }
}

void MultiLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem o = option;
  initStyleOption(&o, index);
  const QString text = o.text;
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
  painter->drawText(o.rect.adjusted(3, 1, -3, -1), int(o.displayAlignment), text);
  painter->restore();
}

QSize MultiLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem o = option;
  initStyleOption(&o, index);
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
  using result_grid_models_impl::SplitTabs;
  beginResetModel();
  headers_ = {"Record #", "Actual", "Predicted"};
  for (const std::string& c : classes) headers_.push_back(label(c));
  rows_.clear();
  marks_.clear();
  rows_.reserve(errors.size());
  for (const std::string& line : errors) {
    std::vector<std::string> fields = SplitTabs(line);
    fields.resize(std::max(fields.size(), size_t{3}));
    Marks m;
    for (size_t j = 0; j < classes.size(); ++j) {
      if (classes[j] == fields[1]) m.actual = int(j) + 3;
      if (classes[j] == fields[2]) m.predicted = int(j) + 3;
    }
    fields[1] = label(fields[1]);
    if (!fields[2].empty()) fields[2] = label(fields[2]);
    rows_.push_back(std::move(fields));
    marks_.push_back(m);
  }
  endResetModel();
}

void ErrorListModel::Clear() {
  beginResetModel();
  rows_.clear();
  marks_.clear();
  headers_ = {"Record #", "Actual", "Predicted"};
  endResetModel();
}

int ErrorListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int ErrorListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(headers_.size());
}

QVariant ErrorListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const size_t row = size_t(index.row()), column = size_t(index.column());
  const Marks& m = marks_[row];
  const bool actual = index.column() == m.actual, predicted = index.column() == m.predicted;
  switch (role) {
    case Qt::DisplayRole: return column < rows_[row].size() ? ToQString(rows_[row][column]) : QString();
    case Qt::FontRole:
      if (actual || predicted) return result_grid_models_impl::BoldFont();
      return {};
    case Qt::ForegroundRole:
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
