#pragma once
// The models of the result grids: the confusion matrix, whose cells are
// formatted only when shown (a 300-class matrix has 90,000 of them), its
// multi-line cell painter, and the error review's list with its coloured
// class columns.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <functional>
#include <string>
#include <vector>

#include "analysis/GridSource.h"
#include "classify/TestResults.h"

class QTableView;

namespace lexi {

class ClassGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ClassGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  void SetResult(ConfusionCounts counts, TestMeasures measures, std::vector<std::string> labels);
  void Clear();
  bool HasResult() const { return hasResult_; }
  const ConfusionCounts& Counts() const { return counts_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // No headings: the grid's first two rows are its own.
  QVariant headerData(int, Qt::Orientation, int) const override { return {}; }
  // The cell as the grid files hold it (lines joined by CR LF).
  std::string CellText(int row, int column) const;

 private:
  ConfusionCounts counts_;
  TestMeasures measures_;
  std::vector<std::string> labels_;
  bool hasResult_ = false;
};

// Paints a cell's lines in its font and alignment, without eliding them.
class MultiLineDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The confusion matrix as the grid writers read it: every row of the model,
// the headings row included, as it is laid out.
class ClassGridSource : public GridSource {
 public:
  explicit ClassGridSource(const QTableView& view);
  int RowCount() const override;
  int ColCount() const override;
  std::string CellText(int row, int col) const override;
  int ColumnWidth(int col) const override;

 private:
  const QTableView& view_;
  const ClassGridModel& model_;
};

// The error review: "Record #", "Actual", "Predicted", then one column per
// class of the classifier with its scores or votes. In a class column the
// actual class's cell is bold blue, the predicted class's bold red.
class ErrorListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ErrorListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  // errors: the error lines of the pass (record, actual, predicted, scores,
  // TAB-separated); classes: the classifier's classes; label: a class
  // value's label.
  void SetErrors(const std::vector<std::string>& errors, const std::vector<std::string>& classes,
                 const std::function<std::string(const std::string&)>& label);
  void Clear();
  // The record number of a row.
  const std::string& RecordOf(int row) const { return rows_[size_t(row)].fields[0]; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  // A row keeps its line whole: a score is cut out only when its cell is
  // shown, so thousands of errors by hundreds of classes cost one copy.
  struct Row {
    std::string fields[3];  // record, actual label, predicted label
    std::string line;
    int actual = -1, predicted = -1;  // the class columns to colour
  };
  std::vector<Row> rows_;
  std::vector<std::string> headers_;
};

}  // namespace lexi
