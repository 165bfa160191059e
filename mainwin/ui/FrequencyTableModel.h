#pragma once
// The frequency table (`WordGrid`) as a Qt item model: the rows that
// FillWordGrid wrote into the run state, with each cell formatted only when
// a view asks for it, so a table of any length costs no item per cell.
#include <QAbstractTableModel>

#include "engine/RunState.h"

class QTableView;

namespace lexi {

class FrequencyTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The role that gives a cell's typed value (a number for the numeric
  // columns, the word for column 0; nothing for a blank cell).
  static constexpr int SortRole = Qt::UserRole;

  explicit FrequencyTableModel(const RunState& state, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The rows changed (after FillWordGrid): views read them anew.
  void Refill();

 private:
  const RunState& state_;
};

// What the window does after a fill: column 0 fitted to its texts but at
// most half the view's width, column 1 of the first row current, the focus
// on the view.
void ShowFilledWordGrid(QTableView& view);

}  // namespace lexi
