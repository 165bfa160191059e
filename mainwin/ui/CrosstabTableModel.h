#pragma once
// The crosstab grid (`CrossGrid`) as a Qt item model over the crosstab's
// state: the header row holds the column headings, column 0 the keywords,
// and every cell is made from CrosstabState::CellText only when a view asks
// for it, so a table by cases (thousands of columns) costs no item per
// cell.
#include <QAbstractTableModel>
#include <QColor>
#include <vector>

#include "analysis/Crosstab.h"

class QTableView;

namespace lexi {

class CrosstabTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // A cell's value for a header-click sort: the keyword's place in the
  // fixed collation in column 0, the number in the others ("%" removed;
  // nothing for an empty cell).
  static constexpr int SortRole = Qt::UserRole;

  explicit CrosstabTableModel(const CrosstabState& state, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The table changed (a build or a statistics pass): views read it anew.
  void Refill();
  // The cells' colour while a pass runs over the table shown (light grey
  // for a build, grey for a statistics pass); an invalid colour for the
  // normal text.
  void SetPassColor(QColor color);

 private:
  const CrosstabState& state_;
  QColor passColor_;
  std::vector<int> labelRank_;  // by row, set by Refill
};

// The grid layout step after a build: column 0 fitted to its contents but
// at most half the view's width; every other column as wide as its heading
// + 4 pixels, at least 50 (the statistic's two columns keep theirs).
void LayOutCrosstabGrid(QTableView& view, bool statisticShown);

}  // namespace lexi
