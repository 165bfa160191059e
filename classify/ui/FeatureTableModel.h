#pragma once
// The feature grid's model: a view of the selection's rows (in grid order,
// through the class filter) that is never copied into widgets, so that tens
// of thousands of features cost nothing until they are painted.
#include <QAbstractTableModel>
#include <vector>

#include "classify/FeatureSelection.h"

namespace lexi {

class FeatureTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kColumns = 9;  // column 8, the per-mille, is hidden by the view

  explicit FeatureTableModel(FeatureSelection& selection, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The class filter's item: which rows are shown.
  void SetFilter(int item);
  int Filter() const { return filter_; }
  // The selection's row (grid order) of a shown row.
  int SelectionRow(int shownRow) const { return shown_[static_cast<size_t>(shownRow)]; }
  // The rows changed (a selection command, "Contrast all"): the filter is
  // applied again.
  void Refresh();

 private:
  FeatureSelection& selection_;
  int filter_ = 0;
  std::vector<int> shown_;
};

}  // namespace lexi
