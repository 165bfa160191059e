#pragma once
// The heat map's views: the heat grid's model (the cells read on demand
// through a row and a column order), its delegate (heat colours, the red
// lines between clusters), the rotated heading, the legend, the side trees
// painted from the dendrograms' layouts, and the models of the similarity
// and statistics grids.
#include <QAbstractTableModel>
#include <QColor>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maps/HeatMap.h"

namespace lexi {

inline QColor HeatQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

// What the heat grid shows; owned by the window.
struct HeatGridState {
  const HeatMapInput* input = nullptr;
  const HeatValues* values = nullptr;
  std::vector<int> rowOrder, colOrder;  // grid row (column) -> table row (column), 0-based
  HeatScale scale;
  int scheme = 0;
  bool rowLines = false, colLines = false;  // red lines between clusters
  std::vector<int> rowClusters, colClusters;  // by table index
  bool headingsTop = false;                  // headings top-aligned
};

// Column 0 the keywords, columns 1.. the groups. The display text of a
// data cell is its value (painted in its own colour, so it does not show).
class HeatGridModel : public QAbstractTableModel {
 public:
  explicit HeatGridModel(const HeatGridState& state, QObject* parent = nullptr)
      : QAbstractTableModel(parent), s_(state) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // After the orders, the scale or the scheme changed.
  void Refresh();
  // The value of a data cell of the grid (row, column >= 1).
  double Value(int row, int column) const;
  Rgb CellColor(int row, int column) const;

 private:
  const HeatGridState& s_;
};

class HeatGridDelegate : public QStyledItemDelegate {
 public:
  HeatGridDelegate(const HeatGridState& state, const HeatGridModel& model, QObject* parent)
      : QStyledItemDelegate(parent), s_(state), model_(model) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const HeatGridState& s_;
  const HeatGridModel& model_;
};

// The heading row: the texts turned by 90 degrees, reading upwards.
class RotatedHeader : public QHeaderView {
 public:
  explicit RotatedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
  bool topAligned = false;
  int fixedHeight = 0;
  QSize sizeHint() const override;
  // The height of the longest heading.
  int TextHeight() const;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// The legend: swatches "S1".."S11" and the rotated labels "R1".."R11".
class HeatLegend : public QWidget {
 public:
  explicit HeatLegend(QWidget* parent);
  void Set(const std::array<std::string, 11>& texts, const std::array<Rgb, 11>& colors);
  const std::array<std::string, 11>& Texts() const { return texts_; }
  const std::array<Rgb, 11>& Colors() const { return colors_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::array<std::string, 11> texts_;
  std::array<Rgb, 11> colors_{};
};

// A side tree: a band of a dendrogram, the left one as drawn, the top one
// transposed. The painter is given by the window (it knows the grid).
class SideTree : public QWidget {
 public:
  using Painter = std::function<void(QPainter&, const QSize&)>;
  explicit SideTree(QWidget* parent) : QWidget(parent) {}
  Painter paintBand;

 protected:
  void paintEvent(QPaintEvent*) override;
};

// A similarity matrix as a grid: the names as headings, the cells
// formatted on demand.
class SimilarityModel : public QAbstractTableModel {
 public:
  SimilarityModel(const HeatAxisClustering& axis, bool fixedTwoDecimals, QObject* parent)
      : QAbstractTableModel(parent), axis_(axis), fixed_(fixedTwoDecimals) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void Refresh() {
    beginResetModel();
    endResetModel();
  }

 private:
  const HeatAxisClustering& axis_;
  bool fixed_;
};

// The statistics rows: headings (a first cell starting with a letter) in
// bold; cells centred except in the rows whose first cell starts with "C".
class StatisticsModel : public QAbstractTableModel {
 public:
  explicit StatisticsModel(QObject* parent) : QAbstractTableModel(parent) {}
  void SetRows(std::vector<std::array<std::string, 4>> rows);
  const std::vector<std::array<std::string, 4>>& Rows() const { return rows_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<std::array<std::string, 4>> rows_;
};

}  // namespace lexi
