#pragma once
// `TKeywordRetrieveDlg`: keyword retrieval. The page "Criterion" chooses
// the keywords a unit must hold, up to two variable criteria and the
// variables of the report; "&Search" runs the search and the page
// "Results" lists the hits, shows the text of the selected hit, deletes
// hits, writes the retrieved-segments report and saves the text pane as
// RTF. Other windows open it preset through the main window's retrieval
// request (the Pending* flags); the dialog consumes the request when it
// is activated.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/CodeProject.h"
#include "analysis/HitCoding.h"
#include "analysis/KeywordRetrieval.h"
#include "analysis/RetrievalCriteria.h"
#include "engine/AnalysisOptions.h"
#include "engine/DictionaryInfo.h"
#include "engine/HostVariables.h"
#include "engine/RunState.h"
#include "engine/Tokenizer.h"
#include "platform/RtfDocument.h"

namespace lexi {

class CheckComboBox;
class CodeTreeBox;
class HitTableModel;
class TDM;
class TReportDlg;

class TKeywordRetrieveDlg : public QDialog {
  Q_OBJECT
 public:
  // What the dialog reads of the main window and asks of it.
  struct Host {
    RunState* State = nullptr;
    AnalysisOptions* Options = nullptr;
    // The data file (open once the window has started).
    std::function<const DbfTable*()> DataTable;
    const VariableInfoList* Variables = nullptr;
    const DictionaryLocks* Locks = nullptr;
    // The arguments of the command line (1..n) and the text variables.
    std::vector<std::string> Args;
    std::vector<std::string> TextVariables;
    std::function<TextSearchInput()> SearchInput;
    // The option changes of a search, applied as after a count.
    std::function<void(const TextSearchChanges&)> ApplyChanges;
    // The dictionaries compiled outside a count (a recount is pending).
    std::function<void()> CompileDictionaries;
    // "To &Exclusion list..." and "&Key-Word-In-Context" with the word.
    std::function<void(const std::string&)> AddToExclusionList;
    // "To &Categorization dictionary..." with the word.
    std::function<void(const std::string&)> AddToCategorization;
    std::function<void(const std::string&)> KeywordInContext;
    // Another pass over the data file runs (a count, a crosstab, a case
    // filter, a phrase run, a keyword-in-context search): they share the
    // data file's cursor, so a search waits for them to end.
    std::function<bool()> OtherPassRunning;
    // Coding hits writes into the data file: its data module and the
    // host's open index file ("" for none).
    std::function<TDM*()> DataModule;
    std::function<std::filesystem::path()> IndexFileName;
  };

  explicit TKeywordRetrieveDlg(QWidget* parent = nullptr);
  ~TKeywordRetrieveDlg() override;
  void SetHost(Host host);
  // A search runs: it pumps events, and nothing may start another pass
  // over the data file's cursor until it ends.
  bool Searching() const { return searching_; }
  // A search or the coding of hits runs: both read the data file through
  // Table1, so no other pass may start meanwhile.
  bool Busy() const { return searching_ || coding_; }

  // ---- Controls: "Criterion" ----
  QTabWidget* CRNotebook = nullptr;
  QComboBox* RetrieveIf = nullptr;
  QSpinBox* SpinNbCat = nullptr;
  QLabel* KeywordListLabel = nullptr;  // "of these keywords:"
  CheckComboBox* KeywordList = nullptr;
  QPushButton* Button1 = nullptr;  // "More »" / "« Less"
  QCheckBox* IsSecond = nullptr;   // hidden
  QComboBox* TheBoolean = nullptr;
  QSpinBox* SpinNbCat2 = nullptr;
  QLabel* CodeList2Label = nullptr;
  CheckComboBox* CodeList2 = nullptr;
  QComboBox *Var1 = nullptr, *Var2 = nullptr;
  QComboBox *Operator1 = nullptr, *Operator2 = nullptr;
  QLineEdit *Criteria1 = nullptr, *Criteria2 = nullptr;
  CheckComboBox *ValueList1 = nullptr, *ValueList2 = nullptr;
  QDateEdit *Date1 = nullptr, *Date2 = nullptr;
  QComboBox* Bool2 = nullptr;
  CheckComboBox* VarList = nullptr;
  QComboBox* RetrieveWhat = nullptr;
  QCheckBox* isIndexSearch = nullptr;
  QPushButton* RetrieveBtn = nullptr;  // "&Search"
  // ---- Controls: "Results" ----
  QTableView* HitGrid = nullptr;
  QTextEdit* RecMemo = nullptr;
  QLabel* CodeLabel = nullptr;  // "CODE:"
  CodeTreeBox* CodeList = nullptr;
  QPushButton* CodeBtn = nullptr;
  QPushButton* codeallbtn = nullptr;
  QPushButton* DelBtn = nullptr;
  QPushButton* ReportBtn = nullptr;
  QCheckBox* isMultiLines = nullptr;
  QPushButton* SaveBtn = nullptr;
  QMenu* MemoMenu = nullptr;
  QAction *Cut1 = nullptr, *Copy1 = nullptr, *Paste1 = nullptr;
  QAction* ToCategorization = nullptr;  // "To &Categorization dictionary..."
  QAction* ToExclusion = nullptr;       // "To &Exclusion list..."
  QAction* ToKwic = nullptr;            // "&Key-Word-In-Context"
  QStatusBar* StatusBar = nullptr;
  QLabel* Panel1 = nullptr;  // the hit counter
  QProgressBar* Gauge1 = nullptr;

  // ---- State ----
  RetrievalModuleState Module;
  // The codes and user of the coding program's project file (`CodingUser`).
  CodeProject Codes;
  RetrievalResult Result;  // the hits of the last search (Grid row 0: headers)

  // ---- Commands ----
  // Refills both keyword lists (compiling first when a recount is pending),
  // the checked names kept.
  void GetCodes();
  // The activation: consumes a pending request, then CheckButtons.
  void FormActivate();
  void CheckButtons(bool fromValueBox = false);
  void Var1Change(int criterion);
  void RetrieveBtnClick();
  void HitGridSelectCell(int row);
  void DelBtnClick();
  bool BeepWhileCoding();
  void isMultiLinesClick();
  void ReportBtnClick();
  void SaveBtnClick();
  void Button1Click();
  // The text pane's commands on the word at the caret.
  std::string SelectWordAtCaret();
  void ToExclusionClick();
  void ToCategorizationClick();
  void ToKwicClick();
  // Coding of hits. LoadCode reads the codes of the data file's project
  // file into `CodeList`; SetUpCoding does so once, when every text
  // variable is a rich-text field, and enables the code controls.
  void LoadCode(const std::filesystem::path& dataFilePath);
  void SetUpCoding();
  bool CodingEnabled() const { return codingEnabled_; }
  void CodeBtnClick();
  void codeallbtnClick();
  // The selected hit row (0-based data row), -1 for none.
  int SelectedRow() const;
  // The grid shows Result: columns and rows fitted, the first hit selected
  // and shown (the search's end steps of the window).
  void ShowResults();
  // The filter of the two variable criteria; empty (the message shown)
  // when a value cannot be written into it.
  bool BuildVariableFilter(std::string& filter);

  // The report window: shown modally and freed when it closes; a test that
  // reads it leaves ShowReportModally off and finds it here until the next
  // report.
  TReportDlg* LastReport() const { return report_; }
  bool ShowReportModally = true;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  struct CriterionControls {
    QComboBox* Var;
    QComboBox* Operator;
    QLineEdit* Criteria;
    CheckComboBox* ValueList;
    QDateEdit* Date;
  };
  CriterionControls Criterion(int criterion) const;
  QWidget* BuildCriterionPage();
  QWidget* BuildVariablePanel();
  QWidget* BuildResultsPage();
  void WireCriterionControls();
  void FillVariableBoxes();
  void ApplyFilterPreset(const FilterPreset& preset);
  FilterCriterion CriterionOf(int criterion) const;
  const DbfTable* Table() const { return host_.DataTable ? host_.DataTable() : nullptr; }
  CriterionFieldKind KindOf(const std::string& variable) const;
  bool HasLabels(const std::string& variable) const;
  std::vector<std::string> LabelLines(const std::string& variable) const;
  void ShowEditors(int criterion, ValueEditor editor);
  void OperatorChange(int criterion);
  RetrievalRequest Request() const;
  void FitColumns();
  void FitRows();
  // The hit's text with its matched words highlighted (documents: the
  // record's text variable as stored).
  std::string HitText(size_t gridRow) const;
  // The hit's text as rich text, its matched words bold navy.
  RtfDocument HitFragment(size_t gridRow, const RtfCharFormat& base) const;
  const Tokenizer& Words() const;
  void ShowHitText(size_t gridRow);
  void PopupMemoMenu(const QPoint& at);
  bool IsWordChar(unsigned char c) const;
  void CodeRows(std::vector<size_t> rows);

  Host host_;
  HitTableModel* model_ = nullptr;
  TReportDlg* report_ = nullptr;
  bool searching_ = false;
  bool filling_ = false;  // the boxes are being filled: their changes do nothing
  ValueEditor editors_[2] = {ValueEditor::None, ValueEditor::None};
  mutable Tokenizer words_;
  bool codingSetUp_ = false;
  bool codingEnabled_ = false;
  bool coding_ = false;
  std::optional<CodingRandom> codingRandom_;
};

}  // namespace lexi
