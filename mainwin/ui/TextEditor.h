#pragma once
// `TFieldEditor` ("Text Editor"): the text variables of the data file case
// by case, with the dictionary's words highlighted, plain-text editing
// written back into the data file, the popup that files words, search and
// replace over the cases, import, export and printing of a case's text.
// Created by the main window for each opening and shown modally.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/OptionsFiles.h"
#include "engine/Tokenizer.h"
#include "engine/DataModule.h"
#include "mainwin/SpellCheck.h"
#include "mainwin/TextEditorRules.h"

namespace lexi {

class MainSession;
class ReportFindDialog;
class RichFieldEditor;
class TextCaseWriter;

// The memos' highlighter: the plan's words in their colours, then the
// braces and brackets marks, block by block.
class KeywordHighlighter : public QSyntaxHighlighter {
 public:
  explicit KeywordHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}
  void SetWords(WordHighlighter words) { words_ = std::move(words); }

 protected:
  void highlightBlock(const QString& text) override;

 private:
  WordHighlighter words_;
  std::vector<KeywordSpan> spans_;
};

class TFieldEditor : public QDialog {
  Q_OBJECT
 public:
  // What the editor asks of the main window.
  struct Host {
    MainSession* Session = nullptr;
    // "To &Categorization dictionary...": the add-words dialog with the
    // entry; the number of items filed and the category path they went to.
    std::function<std::pair<size_t, std::string>(const std::string&)> AddToDictionary;
    // "To &Exclusion list...": the new-word dialog; true when words were filed.
    std::function<bool(const std::string&)> AddToExclusion;
    // "&Key-Word-In-Context": the dialog set to "User defined" with the word.
    std::function<void(const std::string&)> SetKwicUserWord;
    // The main window's progress meter (0 hides it).
    std::function<void(double)> ShowMeter;
    // The lemmatizer could not be loaded: the main window unticks its box.
    std::function<void()> UncheckStemming;
  };

  // The modal result that asks the caller for a key-word-in-context run.
  static constexpr int kAbort = 3;

  explicit TFieldEditor(Host host, QWidget* parent = nullptr);
  ~TFieldEditor() override;

  // Set by the caller before showing: a word to find on opening and the text
  // that follows it.
  std::string StartWord;
  std::string StartContext;
  // Chooses the text variable (a name of VarNames) and binds it.
  void ChooseVariable(const std::string& name);
  // The caller selects a keyword in CategoryBox (when it is listed).
  void SelectCategory(const std::string& keyword);
  // Showing: the case display, a variable when none is bound, the
  // highlighting, the opening position.
  void Prepare();

  // ---- Controls ----
  QLabel* VarNamesLabel = nullptr;
  QComboBox* VarNames = nullptr;
  QToolButton* NavFirst = nullptr;
  QToolButton* NavPrior = nullptr;
  QToolButton* NavNext = nullptr;
  QToolButton* NavLast = nullptr;
  QLabel* Panel10 = nullptr;
  QCheckBox* ShowRecord = nullptr;
  QSplitter* Splitter = nullptr;
  QTableWidget* DataGrid = nullptr;
  QTabWidget* Notebook1 = nullptr;
  QPlainTextEdit* Fmemo = nullptr;
  QPlainTextEdit* FMemo2 = nullptr;
  // Page 1 of a rich-text variable: the rich-text editor and its tool bar.
  RichFieldEditor* RichMemo = nullptr;
  QWidget* WPToolBar1 = nullptr;
  QLabel* CategoryLabel = nullptr;
  QComboBox* CategoryBox = nullptr;
  QToolButton* ColorBtn = nullptr;
  QToolButton* CutBtn = nullptr;
  QToolButton* CopyBtn = nullptr;
  QToolButton* PasteBtn = nullptr;
  QToolButton* ReplaceBtn = nullptr;
  QToolButton* SearchBtn = nullptr;
  QToolButton* SpellAllBtn = nullptr;
  QToolButton* SpellBtn = nullptr;
  QToolButton* ListBtn = nullptr;
  QToolButton* UndoBtn = nullptr;
  QToolButton* PrintBtn = nullptr;
  QToolButton* ImportBtn = nullptr;
  QToolButton* ExportBtn = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* ToCategorization = nullptr;
  QAction* ToExclusion = nullptr;
  QAction* KeyWordInContext = nullptr;
  QAction* WithinBraces = nullptr;
  QAction* WithinBrackets = nullptr;
  QAction* JoinHyphens = nullptr;
  ReportFindDialog* FindDialog = nullptr;   // search and replace
  ReportFindDialog* FindDialog2 = nullptr;  // search only
  TFileDialog SaveDialog1{TFileDialog::Kind::Save, "TXT", "ANSI document|*.TXT", true};
  TFileDialog ImportDialog{TFileDialog::Kind::Open, "", "Documents (*.rtf;*.txt;*.htm;*.html)|*.RTF;*.TXT;*.HTM;*.HTML"};
  // The rich-text editor's own file dialogs.
  TFileDialog RichOpenDialog{TFileDialog::Kind::Open, "RTF",
                             "Rich text (*.rtf)|*.RTF|Text (*.txt)|*.TXT|HTML (*.htm;*.html)|*.HTM;*.HTML"};
  TFileDialog RichSaveDialog{TFileDialog::Kind::Save, "RTF", "Rich text (*.rtf)|*.RTF|ANSI document (*.txt)|*.TXT", true};

  // ---- Commands ----
  void HighLightWords(QPlainTextEdit* memo);
  void CategoryBoxChange();
  void ColorBtnClick();
  // Moves: 0 first, 1 prior, 2 next, 3 last; the case is posted first.
  // False when the edit could not be posted (the editor stays).
  bool Navigate(int move);
  // Posts an edited case; the message of a failure is shown.
  bool PostCase();
  // The popup's actions on the word at the caret.
  void SelectWordAtCaret();
  void ToCategorizationClick();
  void ToExclusionClick();
  void KeyWordInContextClick();
  void EncloseSelection(const char* open, const char* close);
  void JoinHyphensClick();
  // Search ("Search for text"), search and replace.
  bool FindNextInCases(ReportFindDialog& dialog);
  bool ReplaceOne(ReportFindDialog& dialog);
  int ReplaceAll(ReportFindDialog& dialog);
  void ImportClick();
  void ExportClick();
  void PrintClick();
  // Spelling (TextEditorSpelling.cpp): "Spell check current document" (a
  // rich-text case goes to SpellCheckRichCase) and "Spell check this
  // variable for all cases".
  void SpellBtnClick();
  void SpellAllBtnClick();
  // The current rich-text case checked on its stored bytes, changed in
  // place, posted, and shown again. False when it could not be posted.
  bool SpellCheckRichCase();
  // The editor whose edit and clipboard commands act.
  QPlainTextEdit* ActiveMemo() const;
  // The bound field's name and whether it is rich text.
  const std::string& FieldName() const { return field_; }
  // Whether an edit of this opening was written into the data file.
  bool PostedAny() const { return postedAny_; }
  bool RichText() const { return rich_; }
  // The keyword colours as last loaded or set by the colour codes dialog.
  KeywordColors Colors;
  // The layout of the side grid and the pages (window resized, grid shown).
  void ArrangeLayout();
  // Where an enabled-later command is switched on: the spelling buttons and
  // the rich-text edit page come with their own windows.
  static bool SpellCheckAvailable() { return true; }
  static bool RichTextEditingAvailable() { return true; }
  static bool FieldValueDialogAvailable() { return true; }
  // DataGrid's double-click and F2: the field value dialog of the row.
  void DataGridDblClick(int row);

  // State kept between openings.
  struct Remembered {
    std::optional<QPoint> TopLeft;
    int ColorDlgWidth = 257;
    std::string LastRichSearch;  // the last text searched in a rich-text case
  };
  static Remembered& Memory();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildControls();
  QWidget* BuildTopPanel();
  void BuildPopup();
  void WireCommands();
  void FillCategoryBox(const std::string& keep);
  void ShowCase();
  void LoadCaseText();
  void FillDataGrid();
  QPlainTextEdit* VisibleMemo() const { return rich_ ? FMemo2 : Fmemo; }
  bool RichPageActive() const { return rich_ && Notebook1->currentIndex() == 1; }
  const WordRule& WordChars();
  std::vector<HighlightWord> PlanFor(const std::string& category);
  void ApplyPlan(QPlainTextEdit* memo, const std::vector<HighlightWord>& plan);
  void HighlightOneWord(const std::string& word, bool blue);
  bool GoToPosition(size_t position);  // 0-based in the active order
  bool CaseHasText(const std::string& pattern, const TextFindOptions& o);
  std::string CaseText();
  void SelectInMemo(size_t start, size_t length);
  int ReplaceInCurrent(ReportFindDialog& d, size_t from);
  TextFindOptions FindOptions(const ReportFindDialog& d) const;
  void ShowError(const std::string& text);
  // Rich-text cases (TextEditorRich.cpp).
  QWidget* BuildRichPage(QWidget* parent);
  void LoadRichCase(const std::string& stored);
  void RefreshHighlightCopy();
  bool PostRichCase();
  bool FindInRichCase(ReportFindDialog& d, size_t& from);
  int ReplaceInRichCase(ReportFindDialog& d);
  int ReplaceFollowingRichCases(const std::string& pattern, const std::string& replacement, const TextFindOptions& o,
                                std::optional<std::string>& error, uint32_t& last);
  void ImportRich();
  void ExportRich();
  void SelectInRich(size_t start, size_t length);
  // A change that could not be posted: the message, and closing drops it.
  void ReportUnposted(const std::string& error);
  // Spelling helpers (TextEditorSpelling.cpp).
  void PrepareSpeller();
  SpellHooks SpellDialogHooks();
  void ShowSpellText(const SpellText& text, size_t start, size_t length);
  void OpenPopupAt(const QPoint& global);
  void UpdateUndo();
  // The field value dialog on a row of DataGrid (TextEditorFieldValue.cpp).
  void EditFieldValue(int row);
  // A run over the cases (search, Replace all): the other commands wait.
  void SetBusy(bool on);
  class BusyRun {
   public:
    explicit BusyRun(TFieldEditor& e);
    ~BusyRun();
    BusyRun(const BusyRun&) = delete;
    BusyRun& operator=(const BusyRun&) = delete;

   private:
    TFieldEditor& e_;
  };

  Host host_;
  MainSession& s_;
  std::string field_;
  bool rich_ = false;
  bool allCategories_ = false;
  bool loading_ = false;          // the memo is being filled: no recount
  bool closeByButton_ = false;    // the window's close button
  bool dropOnClose_ = false;      // a failed post was reported: closing drops it
  bool busy_ = false;             // a run over the cases is going on
  bool postedAny_ = false;        // an edit was written into the data file
  QWidget* topPanel_ = nullptr;   // the field list, navigator and tools
  int replacementsMade_ = 0;      // by the last Replace all
  WordRule wordChars_;
  bool wordCharsReady_ = false;
  KeywordHighlighter* highlighter_ = nullptr;
  KeywordHighlighter* highlighter2_ = nullptr;
  std::vector<HighlightWord> plan_;
  std::unique_ptr<TextCaseWriter> batchWriter_;  // open while Replace all runs
  bool spellerReady_ = false;                   // configured for this opening
};

}  // namespace lexi
