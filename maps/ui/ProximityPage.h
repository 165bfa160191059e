#pragma once
// The dendrogram window's "Proximity" page: for one chosen item of the last
// clustering run, the items it occurs with as a plot (more similar items
// further left, under a scale) and as a table, the keyword retrieval of a
// pair, and for cases the texts of the two cases side by side.
#include <QAbstractTableModel>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/UiServices.h"
#include "engine/ui/Pictures.h"
#include "maps/ProximityRows.h"
#include "platform/RecordOrder.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace lexi {

class GridSource;
struct TFileDialog;

// What the page needs from the program.
struct ProximityHost {
  UiServices* ui = nullptr;
  // `TSaveInfoDlg.SaveTableToDisk` with a title; none: saving is off.
  std::function<void(const std::string& title, const GridSource& grid)> saveTable;
  // `TForm1.RetrieveCodes` (keywords, unit, minimum keywords); none: the
  // search stays disabled.
  std::function<void(const std::string& keywords, int unit, int minKeywords)> retrieve;
  // The data file and its text variables (the case texts).
  std::function<XbaseTable*()> table1;
  std::function<std::vector<std::string>()> textVariables;
  // `TForm1.SavePicture`'s dialog and folder.
  const TFileDialog* saveChartDlg = nullptr;
  std::filesystem::path* pictureFolder = nullptr;
};

// `CoocGrid`'s rows, formatted when a cell is shown; one empty row when
// there are none.
class ProximityTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void SetRows(std::vector<std::string> headings, std::vector<ProximityRow> rows);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

 private:
  std::vector<std::string> headings_;
  std::vector<ProximityRow> rows_;
};

class TProximityPage : public QWidget {
  Q_OBJECT
 public:
  explicit TProximityPage(ProximityHost host, QWidget* parent = nullptr);

  // The results of a completed run (none: the page is emptied); unit is
  // the keyword retrieval unit of the run's co-occurrence unit.
  void SetRun(std::shared_ptr<const KeywordClusterResult> run, const ProximitySource& source, int unit);
  // The page is shown: the word list sized, the views filled.
  void ShowPage();
  void TheWordListChange();
  // Chooses an item by its name (a plot line or the table's first column).
  void ChooseItem(const std::string& name);
  void SearchBtnClick();
  void ShowDocuments();
  void SaveClick();
  void PrintClick();
  void CopyClick();
  // The plot as a picture (copy, save, print).
  QtPicture PlotPicture() const;

  const std::vector<ProximityRow>& Rows() const { return rows_; }
  std::string ChosenItem() const;
  // The pair the search button would retrieve; empty when it is disabled.
  std::string SearchPartner() const;

  QWidget* TopPanel = nullptr;
  QComboBox* TheWordList = nullptr;
  QPushButton* SearchBtn = nullptr;
  QLabel* SearchText = nullptr;
  QCheckBox* ViewDocuments = nullptr;
  QSpinBox* ScaleMultiplier = nullptr;
  QTabWidget* ProximityPages = nullptr;  // "Proximity Plot", "Table"
  QWidget* ScalePanel = nullptr;
  QListWidget* CoocMemo = nullptr;
  QTableWidget* DocGrid = nullptr;
  QTableView* CoocGrid = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* PrintBtn = nullptr;
  QPushButton* CopyBtn = nullptr;

 private:
  void PlaceTopControls();
  void ShowSearchState();
  void ShowButtons();
  // The case the documents grid shows beside the chosen one.
  std::string SelectedCase() const;
  std::string CaseText(const std::string& caseName, const std::string& variable) const;

  ProximityHost host_;
  std::shared_ptr<const KeywordClusterResult> run_;
  ProximitySource source_;
  int unit_ = 0;
  std::unordered_map<std::string, int> itemOf_;  // name -> item number
  std::vector<ProximityRow> rows_;
  ProximityTableModel* model_ = nullptr;
};

}  // namespace lexi
