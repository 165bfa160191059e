/*
 * The heat grid is served from a HeatGridState owned by the window. The model maps each grid cell
 * through rowOrder and colOrder to a table value, and the delegate paints that value's heat
 * colour, adding red lines where neighbouring rows or columns fall in different clusters. Refresh
 * tells the views about changes without resetting the shape. The same file paints the rotated
 * headings and the eleven-swatch legend, hosts the side tree that calls a painter set by the
 * window, and formats the similarity and statistics grids on demand.
 */
#include "maps/ui/HeatMapGrid.h"

#include <QFont>
#include <QPainter>

#include "engine/NumberFormat.h"
#include "engine/ui/QtText.h"

namespace lexi {

// ---- The heat grid ----

int HeatGridModel::rowCount(const QModelIndex& parent) const {
  // Without an input the grid is empty; it has one row per entry of rowOrder.
  return parent.isValid() || !s_.input ? 0 : static_cast<int>(s_.rowOrder.size());
}

int HeatGridModel::columnCount(const QModelIndex& parent) const {
  // The extra column is column 0, which holds the keywords.
  return parent.isValid() || !s_.input ? 0 : static_cast<int>(s_.colOrder.size()) + 1;
}

double HeatGridModel::Value(int row, int column) const {
  // Grid column 1 is the first group. Cell (2, 1), with rowOrder[2] = 5 and colOrder[0] = 3, reads
  // At(5, 3).
  return s_.values->At(s_.rowOrder[static_cast<size_t>(row)], s_.colOrder[static_cast<size_t>(column - 1)]);
}

Rgb HeatGridModel::CellColor(int row, int column) const {
  // The value becomes a heat through the scale, and the heat becomes a colour through the scheme.
  return GetHeatColor(s_.scheme, HeatOf(Value(row, column), s_.scale));
}

QVariant HeatGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int r = index.row(), c = index.column();
  if (role == Qt::DisplayRole) {
    if (c == 0) return ToQString(s_.input->keywords[static_cast<size_t>(s_.rowOrder[static_cast<size_t>(r)])]);
    // The value is returned as a number; the delegate paints it in the cell's colour.
    return Value(r, c);
  }
  if (role == Qt::TextAlignmentRole)
    return c == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant HeatGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal display headings of data columns exist; column 0 has none.
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section == 0) return {};
  const size_t c = static_cast<size_t>(s_.colOrder[static_cast<size_t>(section - 1)]);
  return ToQString(s_.input->headings[c] + "  ");
}

void HeatGridModel::Refresh() {
  // The shape stays: a reset would forget the columns' widths.
  const int rows = rowCount(), cols = columnCount();
  // Both signals cover the whole range. With 10 rows and 4 groups they cover cells (0,0) to (9,4)
  // and headings 1 to 4.
  if (rows > 0 && cols > 0) emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
  if (cols > 1) emit headerDataChanged(Qt::Horizontal, 1, cols - 1);
}

void HeatGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect r = option.rect;
  const int row = index.row(), col = index.column();
  if (col == 0) {
    p->fillRect(r, option.palette.base());
    p->setPen(option.palette.color(QPalette::Text));
    p->setFont(option.font);
    p->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                index.data().toString());
  } else {
    // The value is written in its cell's colour: only the colour shows.
    const QColor color = HeatQColor(model_.CellColor(row, col));
    p->fillRect(r, color);
    p->setPen(color);
    p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, QString::number(model_.Value(row, col)));
  }
  // The red pen is used for both kinds of cluster line.
  p->setPen(QPen(QColor(0xFF, 0, 0), 1));
  const size_t rows = s_.rowOrder.size(), cols = s_.colOrder.size();
  // A line is drawn under a row when the next grid row's table row is in another cluster. For
  // example, clusters 2 and 1 give a line under the first of the two rows. The last row never gets
  // one.
  if (s_.rowLines && static_cast<size_t>(row) + 1 < rows && !s_.rowClusters.empty()) {
    const int a = s_.rowClusters[static_cast<size_t>(s_.rowOrder[static_cast<size_t>(row)])];
    const int b = s_.rowClusters[static_cast<size_t>(s_.rowOrder[static_cast<size_t>(row) + 1])];
    if (a != b) p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  }
  // colOrder[col - 1] is this column and colOrder[col] the next; the last data column has no
  // neighbour and gets no line.
  if (s_.colLines && col >= 1 && static_cast<size_t>(col) < cols && !s_.colClusters.empty()) {
    const int a = s_.colClusters[static_cast<size_t>(s_.colOrder[static_cast<size_t>(col - 1)])];
    const int b = s_.colClusters[static_cast<size_t>(s_.colOrder[static_cast<size_t>(col)])];
    if (a != b) p->drawLine(r.right(), r.top(), r.right(), r.bottom());
  }
}

// ---- The rotated heading ----

int RotatedHeader::TextHeight() const {
  // The headings are turned, so the widest text sets the heading's height; column 0 is skipped.
  int longest = 0;
  const QFontMetrics fm(font());
  for (int c = 1; model() && c < model()->columnCount(); ++c)
    longest = std::max(longest, fm.horizontalAdvance(model()->headerData(c, Qt::Horizontal).toString()));
  return longest;
}

QSize RotatedHeader::sizeHint() const {
  QSize s = QHeaderView::sizeHint();
  // A height set by ResizeGrid overrides Qt's hint.
  if (fixedHeight > 0) s.setHeight(fixedHeight);
  return s;
}

void RotatedHeader::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const {
  p->save();
  p->fillRect(rect, palette().button());
  p->setPen(palette().color(QPalette::Mid));
  p->drawRect(rect.adjusted(0, 0, -1, -1));
  p->setPen(palette().color(QPalette::ButtonText));
  p->setFont(font());
  const QString text = model()->headerData(logicalIndex, Qt::Horizontal).toString();
  // Turned by 90 degrees: the text runs upwards, its line centred in the
  // column, from the top or from the bottom of the heading.
  p->translate(rect.left(), rect.bottom());
  p->rotate(-90);
  const QRect turned(0, 0, rect.height(), rect.width());
  // Top-aligned headings end at the top of the heading; the others start at its bottom.
  p->drawText(turned.adjusted(2, 0, -2, 0), (topAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
  p->restore();
}

// ---- The legend ----

HeatLegend::HeatLegend(QWidget* parent) : QWidget(parent) { setMinimumSize(220, 70); }

void HeatLegend::Set(const std::array<std::string, 11>& texts, const std::array<Rgb, 11>& colors) {
  texts_ = texts;
  colors_ = colors;
  update();
}

void HeatLegend::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int n = 11;
  // The width is split into 11 equal slots: at 220 pixels each slot is 20, and swatch i starts at
  // 20i + 2 and is 16 wide.
  const int w = std::max(1, width() / n);
  const int swatch = 14;
  for (int i = 0; i < n; ++i) {
    const QRect box(i * w + 2, height() - swatch - 2, w - 4, swatch);
    p.fillRect(box, HeatQColor(colors_[static_cast<size_t>(i)]));
    p.setPen(Qt::black);
    p.drawRect(box);
    p.save();
    // Each label stands above its swatch, centred in its slot and reading upwards; the 16-pixel
    // text box is centred on the slot's middle.
    p.translate(i * w + w / 2, height() - swatch - 6);
    p.rotate(-90);
    p.drawText(QRect(0, -8, height() - swatch - 8, 16), Qt::AlignLeft | Qt::AlignVCenter,
               ToQString(texts_[static_cast<size_t>(i)]));
    p.restore();
  }
}

void SideTree::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // Without a painter only the white background shows.
  if (paintBand) paintBand(p, size());
}

// ---- Similarity and statistics grids ----

int SimilarityModel::rowCount(const QModelIndex& parent) const {
  // An axis that was not clustered shows an empty grid.
  return parent.isValid() || !axis_.clustered ? 0 : axis_.Count();
}

int SimilarityModel::columnCount(const QModelIndex& parent) const { return rowCount(parent); }

QVariant SimilarityModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  // The similarity matrix is 1-based, the grid 0-based.
  const double v = axis_.similarity.Get(index.row() + 1, index.column() + 1);
  // Values are written either with two fixed decimals in a width of 10, or in the general format.
  return ToQString(fixed_ ? FormatFixed(v, 2, 10) : FormatGeneral(v));
}

QVariant SimilarityModel::headerData(int section, Qt::Orientation, int role) const {
  if (role != Qt::DisplayRole || section < 0 || section >= axis_.Count()) return {};
  return ToQString(axis_.names[static_cast<size_t>(section)]);
}

void StatisticsModel::SetRows(std::vector<std::array<std::string, 4>> rows) {
  // A reset is needed because the number of rows changes.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int StatisticsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int StatisticsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant StatisticsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto& row = rows_[static_cast<size_t>(index.row())];
  const std::string& first = row[0];
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(row[static_cast<size_t>(index.column())]);
    case Qt::FontRole:
      // The cast to unsigned char keeps isalpha defined for bytes above 127.
      if (!first.empty() && std::isalpha(static_cast<unsigned char>(first[0]))) {
        QFont f;
        f.setBold(true);
        return f;
      }
      return {};
    case Qt::TextAlignmentRole:
      // Rows starting with "C", such as the spanned "Clustering progress" rows, are left-aligned.
      if (!first.empty() && first[0] == 'C') return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
      return QVariant(Qt::AlignCenter);
    default:
      return {};
  }
}

}  // namespace lexi
