#pragma once
// `TKwicDlg` ("Keyword-in-Context"): the choice of what to look for, the
// grid of occurrences with their contexts, the text of the selected case,
// sorting, printing, saving, the formatted report and the listing for the
// report file. It lives docked in page 4 of the main window's notebook and
// can float as a window of its own; closing the floating window docks it.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis/GridSaving.h"
#include "analysis/KwicGrid.h"
#include "analysis/KwicSearch.h"
#include "engine/AnalysisOptions.h"
#include "engine/RunState.h"

class QTabWidget;

namespace lexi {

class KwicTableModel;
class TKWICwindow;
class TReportDlg;

class TKwicDlg : public QWidget {
  Q_OBJECT
 public:
  // What the dialog reads of the main window and asks of it.
  struct Host {
    RunState* State = nullptr;
    AnalysisOptions* Options = nullptr;
    TSaveInfoDlg* SaveDlg = nullptr;
    std::string* PrintTitle = nullptr;  // `TForm1.PrintTitle`
    // The data file and the variables the search reads.
    std::function<TextSearchInput()> SearchInput;
    // The option changes of a search, applied as after a count.
    std::function<void(const TextSearchChanges&)> ApplyChanges;
    std::function<void()> CheckIfButtonsAvailable;
    // A double-click on a row: the text editor at the row's case.
    std::function<void()> EditCase;
    // The notebook and its page the dialog docks into.
    QTabWidget* Notebook = nullptr;
    int DockPage = 4;
    int PageWhenFloating = 2;  // shown instead when the dialog floats from the current page
  };

  explicit TKwicDlg(QWidget* parent = nullptr);
  ~TKwicDlg() override;
  void SetHost(Host host);

  // The first activation: the grid's columns and the sort box's items
  // (step 11), item 0 of the list and sort boxes (step 7), then the
  // options as loaded.
  void SetShape(KwicGridShape shape);
  void ShowOptions();

  // ---- Controls ----
  QComboBox* KWICList = nullptr;
  QLabel* KWICWordLabel = nullptr;
  QComboBox* KWICWord = nullptr;
  QLineEdit* KwicUserWord = nullptr;
  QComboBox* KWICSort = nullptr;
  QComboBox* ContextDelimitor = nullptr;
  QPushButton* GetKwic = nullptr;
  QPushButton* ReportBTN = nullptr;
  QPushButton* PrintKwicBtn = nullptr;
  QPushButton* SaveKWICBtn = nullptr;
  QPushButton* AttachBtn = nullptr;
  QPushButton* DetachBtn = nullptr;
  QTableView* KwicGrid = nullptr;
  QTextEdit* KwicMemo = nullptr;
  QSplitter* Splitter = nullptr;
  TKWICwindow* KWICwindow = nullptr;

  // ---- State ----
  KwicState Kwic;
  std::vector<KwicRow> Rows;
  std::vector<size_t> Order;  // the grid's rows: positions into Rows
  KwicGridShape Shape;
  bool KwicAttached = false;
  QRect FloatingBounds{100, 100, 760, 520};

  // ---- Handlers ----
  void KWICListChange();
  void GetKwicClick();
  void KWICWordChange();
  void KWICSortChange();
  void ContextDelimitorChange();
  void Panel6Resize();
  void KwicGridSelectCell(int row);
  void KwicGridDblClick();
  void SaveKWICBtnClick();
  void PrintKwicBtnClick();
  void AttachBtnClick();
  void Attach();
  void Detach();
  void ReportBTNClick();
  // Sorts the rows by the sort box's item (nothing below two rows).
  void Panel6Click();
  // A click on a heading: column 0 sorts as numbers, the others as text.
  void KwicGridClickSort(int column);
  // The listing appended to the report file (Close), titled by the word
  // and the order of the search; throws FileError.
  void SaveKwicGrid(const std::filesystem::path& hostOutputFile);
  // The listing's title: "Key-Word-in-context for " + the term + " sorted
  // by " + the sort item in lower case.
  std::string KwicTitle() const;
  // The report window: shown modally and freed when it closes; a test that
  // reads it leaves ShowReportModally off and finds it here until the next
  // report.
  TReportDlg* LastReport() const { return report_; }
  bool ShowReportModally = true;
  // The key-word-in-context row of `CheckIfButtonsAvailable`: column 0 of
  // row 1 is not empty.
  bool FirstRowFilled() const { return !Order.empty() && Rows[Order[0]].RecNo > 0; }
  void SetResultButtons(bool on);
  // Commands of other windows: the list chosen, the dialog floating, the
  // word chosen (or typed, for "User defined") and the search run.
  void SearchFor(int list, const std::string& word);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void FitColumns();
  void ShowCaseText(const KwicRow& row);
  const Tokenizer& Words() const;
  Host host_;
  mutable Tokenizer words_;
  KwicTableModel* model_ = nullptr;
  TReportDlg* report_ = nullptr;
  QPoint lastMouseUp_{0, 0};
  bool lastMouseUpOnHeading_ = false;
  int headerColumn_ = -1;
  bool headerAscending_ = true;
  bool filling_ = false;  // the boxes are being filled: their changes do nothing
};

}  // namespace lexi
