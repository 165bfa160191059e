#pragma once
// The retrieval hits `HitGrid` as a table model over the search's rows
// (header row first): no widget per cell. Column 0 (the case number) is
// drawn as a fixed column; every column but column 1 is centred.
#include <QAbstractTableModel>
#include <string>
#include <vector>

namespace lexi {

class HitTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using Grid = std::vector<std::vector<std::string>>;
  HitTableModel(const Grid& grid, QObject* parent = nullptr);
  // The rows or columns changed.
  void Refill();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const Grid& grid_;
};

}  // namespace lexi
