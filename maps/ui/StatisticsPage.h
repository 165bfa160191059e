#pragma once
// The dendrogram window's "Statistics" page: the co-occurrence and
// similarity matrices of the last run and its agglomeration steps in one
// grid, whose cells are made only when shown, saved or printed.
#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "engine/UiServices.h"
#include "maps/ClusterStatistics.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace lexi {

class GridSource;

class ClusterStatisticsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void SetStatistics(std::shared_ptr<const ClusterStatistics> statistics);
  const ClusterStatistics* Statistics() const { return statistics_.get(); }
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::shared_ptr<const ClusterStatistics> statistics_;
};

class TStatisticsPage : public QWidget {
  Q_OBJECT
 public:
  TStatisticsPage(UiServices& ui, std::function<void(const std::string&, const GridSource&)> saveTable,
                  QWidget* parent = nullptr);

  // The results of a completed run (none: the grid is emptied).
  void SetRun(std::shared_ptr<const KeywordClusterResult> run, const StatisticsInput& input);
  // Fills the grid by `MatrixType` (keywords) from the run's results.
  void MatrixTypeChange();
  void SaveClick();
  void PrintClick();

  QLabel* MatrixTypeLabel = nullptr;
  QComboBox* MatrixType = nullptr;  // "Cooccurrence", "Similarity", "Both"
  QTableView* CGrid = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* PrintBtn = nullptr;
  ClusterStatisticsModel* Model = nullptr;

 private:
  UiServices& ui_;
  std::function<void(const std::string&, const GridSource&)> saveTable_;
  std::shared_ptr<const KeywordClusterResult> run_;
  StatisticsInput input_;
};

}  // namespace lexi
