#pragma once
// `TOverlapDlg` ("List of Overlaps"): the entries a compile found more than
// once, one row per member of each group with its category, whole rows
// selected; "Delete" removes the selected row's entry from the dictionary,
// "Close" closes. Created at start-up and filled for each review.
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <vector>

#include "engine/CompiledDictionary.h"

namespace lexi {

class TOverlapDlg : public QDialog {
  Q_OBJECT
 public:
  struct Hooks {
    // Removes the row's entry and saves; true when done (the row goes).
    std::function<bool(const OverlapRow&)> DeleteRow;
    // The dictionary is locked against changes: "Delete" stays disabled.
    std::function<bool()> Locked;
  };
  TOverlapDlg(Hooks hooks, QWidget* parent = nullptr);

  void SetRows(const std::vector<OverlapRow>& rows);
  const std::vector<OverlapRow>& Rows() const { return rows_; }

  QTableWidget* Grid = nullptr;   // "ITEM", "CATEGORY"
  QPushButton* CloseBtn = nullptr;   // "Close"
  QPushButton* DeleteBtn = nullptr;  // "Delete"

  void DeleteBtnClick();

 private:
  void UpdateDelete();
  Hooks hooks_;
  std::vector<OverlapRow> rows_;
};

}  // namespace lexi
