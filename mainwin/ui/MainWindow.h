#pragma once
// The main window `Form1`: a notebook of pages above the bottom panel with
// the status line, the progress meter and the main buttons. Its start-up
// and shut-down work is MainSession's; the window forwards its events and
// shows what the session holds.
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Crosstab.h"
#include "engine/TextSearch.h"
#include "analysis/GridSaving.h"
#include "mainwin/CrosstabPageRules.h"
#include "mainwin/FrequencyPageRules.h"
#include "mainwin/NormCommands.h"
#include "mainwin/MainSession.h"
#include "mainwin/OptionRules.h"
#include "mainwin/PageFlow.h"
#include "mainwin/PhrasePageRules.h"
#include "mainwin/VocabularyPageRules.h"
#include "mainwin/ui/ElidedLabel.h"
#include "mainwin/ui/MainPages.h"
#include "mainwin/ui/TextEditor.h"
#include "maps/HeatMap.h"
#include "maps/ui/ChartWindow.h"

namespace lexi {

class OptionsBinder;
class TExtRoutineDlg;
class TKwicDlg;
class TReplaceWithDlg;
class TDragDictDlg;
class TKeywordRetrieveDlg;
class TNewWord;
class TSuggestDlg;
class TDendrogram;
class TDefWindow;
class TOpFilter;
class TSelectCatDlg;
class TOverlapDlg;
class TPrintTreeDlg;
class THeatmapScaleDlg;
class FrequencyTableModel;
class PhraseTableModel;
class CrosstabTableModel;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // args: arguments 1..n, argument 1 already absolute. ui stays owned by
  // the caller; when it is a QtUiServices, the window hands it its status
  // line, progress meter and Stop button.
  // The data file is opened as dm's Table1.
  TForm1(std::vector<std::string> args, const RunFolders& folders, UiServices& ui, TDM& dm,
         QWidget* parent = nullptr);
  ~TForm1() override;

  // The start-up after the window is shown: with fewer than two arguments
  // the launch notice and the end; otherwise FormCreate and the first
  // activation (or the end after an error).
  void Start();

  MainSession& Session() { return *session_; }
  bool Finished() const { return finished_; }
  int ExitCode() const { return exitCode_; }

  QTabWidget* Notebook = nullptr;
  QWidget* Pages[8] = {};
  ElidedLabel* Info = nullptr;         // the status line
  ElidedLabel* RecordCountPanel = nullptr;  // "<kept>/<total> records"
  QProgressBar* Gauge1 = nullptr;
  QPushButton* BitBtn2 = nullptr;      // "&Close"
  QPushButton* Recount = nullptr;
  QPushButton* BitBtn3 = nullptr;      // "Cancel"
  QPushButton* BitBtn4 = nullptr;      // "Help"
  QPushButton* EditBtn = nullptr;
  QPushButton* FilterButton = nullptr;
  QWidget* Panel5 = nullptr;           // the button panel
  QPushButton* StopButton = nullptr;
  // The case filter dialog, created at start-up once the data file is open.
  TOpFilter* OpFilter = nullptr;

  // The pages with their controls (Pages[5] "Text Retrieval" is hidden and
  // Pages[7] "Info v5" is empty).
  DictionariesPage* DictPage = nullptr;
  OptionsPage* OptPage = nullptr;
  FrequenciesPage* FreqPage = nullptr;
  CrosstabPage* CrossPage = nullptr;
  KwicPage* KwicPanelPage = nullptr;
  FeatureExtractionPage* FeaturePage = nullptr;
  OptionsBinder& Binder() { return *binder_; }
  PageFlow& Flow() { return *flow_; }

  // The word count of the first text variable: fills the run's lists and
  // frequency table and returns the option changes to apply.
  using WordCounter = std::function<CountOptionChanges(MainSession&)>;
  void SetWordCounter(WordCounter counter) { counter_ = std::move(counter); }

  // Runs after every page change (also called directly to refresh).
  void NotebookPageChanged(int page);

  // ---- The crosstab (page 3) ----
  // `CrosstabMatrix`, `CrossGroupList` and the flags `CrosstabBusy`,
  // `CrosstabReady`, `StatisticsCached`.
  CrosstabState Crosstab;
  // The whole build, then the grid layout step (which runs also when
  // nothing was built).
  void BuildCrosstab();
  // The statistics pass alone (`ComputeCrosstabStatistics` with refresh).
  void ComputeCrosstabStatistics();
  // The page's handlers.
  void CrossWithChange(int index);
  void LexituneChange(int index);
  void DisplayStatChange(int index);
  void SortTableListChange();
  // statBoxChanged: the statistic box itself changed (only the statistics
  // are computed), else the frequency buttons (the table is rebuilt).
  void StatTypeChange(bool statBoxChanged);
  // The agreement box changed (or another sender): a new statistics pass
  // (the box) or a new build (others).
  void AgreeTypeChange(bool agreeBoxChanged);
  void OneTailClick();
  void TwoTailsClick();
  void RelFreqClick();
  void AbsFreqClick();
  // A click on a heading of the grid: the rows sorted by that column.
  void CrossGridClickSort(int column);
  // The rules' view of the page.
  CrosstabPageState CrossPageState() const;

  // ---- The frequency page (page 2), the grids' word commands and saving ----
  // (mainwin/ui/MainWindowFrequencies.cpp)
  void ShowChange();
  void SortWordList2Click(int item);
  void SortWordListDropDown();
  void WordGridClickSort(int column);
  void WordGridKeyDown();  // Ctrl+Delete
  void PopupMenu1Popup();
  void ToRemoveListClick();
  // ---- Words into the categorization dictionary through the add-words
  // dialog (mainwin/ui/MainWindowAddWords.cpp) ----
  // One word in the dialog for a single add: true when it ended with OK and
  // its text was added under the chosen category.
  bool AddWordThroughDialog(const std::string& word);
  // "To categorization dictionary...": each selected row from the last.
  void ToSubstitutionListClick();
  // The crosstab's "Add to categorization dictionary...".
  void Addtoincluded1Click();
  // The phrase grid's "To categorization dictionary...".
  void PhraseToCategorizationClick();
  void Temporarilyremove1Click();
  void RemovenormsClick();
  // The norm menu (`SaveNormsBtn`) and its commands.
  void NormPopupMenuPopup();
  void SaveNormClick();
  void SaveFrequenciesClick();
  void CompareNormClick();
  void CompareFrequenciesClick();
  NormCommands& Norms() { return *norms_; }
  void CrossGridKeyDown();  // Ctrl+Delete
  void PopupMenu2Popup();
  void Toexclusionlist1Click();
  void RemovefromInclusionlist1Click();
  // "Remove from categorization list" of the frequency page.
  void RemoveClick();
  void RemoveTempClick();
  void SaveWordBtnClick();
  // "Export data matrix...": the export dialog, then the export of the
  // last count's keyword-by-case matrix.
  void SaveBtnClick();
  // The export after the dialog was confirmed, with the session's options.
  void SaveDataMatrix();
  void SaveCrossBtnClick();
  // The save buttons follow their grids: enabled while the first data
  // cell is not empty. Runs after every page change and grid fill.
  void CheckIfButtonsAvailable();
  // The one grid saving dialog of every window.
  TSaveInfoDlg& SaveInfoDlg() { return *saveInfoDlg_; }
  // ---- The key-word-in-context dialog (mainwin/ui/MainWindowKwic.cpp) ----
  // Created with the window, docked into page 4 by the first activation.
  TKwicDlg* KwicDlg = nullptr;
  // The frequency page's word menu and the crosstab menu's
  // "Key-Word-In-Context".
  void NotAva();
  void KeyWordInContect1Click();
  // ---- Keyword retrieval (mainwin/ui/MainWindowRetrieval.cpp) ----
  // Created with the window; lives as long as it.
  TKeywordRetrieveDlg* KeywordRetrieveDlg = nullptr;
  TNewWord* NewWord = nullptr;
  // The retrieval request, through which every window opens keyword
  // retrieval preset: keywords is a ";"-separated list of keyword names
  // (those in the keyword list are checked); unit 0 documents, 1
  // paragraphs, 2 sentences, -1 the current unit; minKeywords the least
  // number of them a hit holds; filter a variable name, a TAB and a value
  // (a value label's text, e.g. the name of a crosstab group), or empty.
  // The dialog is shown and runs the search.
  void RetrieveCodes(const std::string& keywords, int unit, int minKeywords, const std::string& filter);
  // The request with no keywords, documents, 1 and no filter.
  void CodeBtn();
  // "Keyword retrieval..." of the word menu and of the crosstab menu: the
  // selected keywords.
  void Coderetrieval1Click();
  void Coderetrieval2Click();
  // "  &Go": the keyword lists refilled, the dialog shown (modally unless
  // a test turns it off).
  void SpeedButton3Click();
  bool ShowRetrievalModally = true;
  // The new-words dialog with the word; on OK its words go to the
  // exclusion list file and the list box, and a recount is marked.
  void AddWordsThroughNewWord(const std::string& word);
  // ---- Suggested words (mainwin/ui/MainWindowSuggest.cpp) ----
  // Created at start-up, shown without being modal.
  TSuggestDlg* SuggestDlg = nullptr;
  // "&Basic..." of the "&Suggest" menu: the dialog brought up when it is
  // visible, else the tree saved and the suggestion run.
  void Basic1Click();
  // Hides the dialog when it is visible (the dictionary merge does).
  void HideSuggestDlg();
  // ---- The result grids' look and printing (mainwin/ui/MainWindowPrinting.cpp) ----
  // The title last entered for a printout.
  std::string PrintTitle;
  // "Correspondence plot": the correspondence-analysis window on the
  // crosstab, shown modally and freed, also when it fails.
  void PCOChartClick();
  // "Heat map": the heat-map window on the crosstab, filled, clustered,
  // shown modally and freed, also when it fails.
  void HeatBtnClick();
  // The heat map's table from the crosstab.
  HeatMapInput HeatMapSource() const;
  // The heat map's scale dialog, made once and reused.
  THeatmapScaleDlg* HeatmapScaleDlg = nullptr;
  // Where the picture save dialog starts.
  std::filesystem::path PictureFolder;
  // "Classification": the classification dialog on the crosstab's class
  // variable, shown modally and freed, also when it fails. A Stop while
  // its matrix is built ends the opening without showing it.
  void ClassificationBtnClick();
  // "Chart selected rows" (the button and the grid's menu item): the chart
  // window on the selected crosstab rows, shown modally and freed, also
  // when it fails.
  void ChartRowClick();
  // The keyword retrieval behind a bar of the row chart: the retrieval
  // request with the bar's keyword, documents, 1 and its group as filter.
  ChartSearchRequest ChartSearchHandler();
  void PrintWordBtnClick();
  void PrintCrossBtnClick();

  // ---- Dictionary XML, merge and the categorization model
  // (mainwin/ui/MainWindowDictionaryExport.cpp) ----
  // The merge's category selection dialog, created at start-up.
  TSelectCatDlg* SelectCatDlg = nullptr;
  // "To XML", "Merge" and "Export categorization model...".
  void ToXMLBtnClick();
  void MergeBtnClick();
  void ContentAnalysisModel1Click();
  // The folder the model save dialog used last (empty: the models folder).
  std::filesystem::path ModelFolder;
  // The folder the classification model export used last (empty: the
  // models folder); it outlives each classification dialog.
  std::filesystem::path ClassificationModelFolder;
  // ---- The dictionary's print dialog and list of overlaps (mainwin/ui/MainWindowDictionaryDialogs.cpp) ----
  // The list of overlaps, created at start-up.
  TOverlapDlg* OverlapDlg = nullptr;
  // The print dialog while "Print" shows it (made and freed for each use).
  TPrintTreeDlg* PrintTreeDlg = nullptr;
  // "Print" of the dictionary viewer (`ElPopupButton1Click`).
  void ElPopupButton1Click();
  // What a run asks of the window once it has unwound: the list of
  // overlaps (when it has rows), then the first page.
  void ShowRunRequests(const std::vector<OverlapRow>& overlaps, bool firstPage);
  // ---- The dendrogram window (mainwin/ui/MainWindowDendrogram.cpp) ----
  // Made with the window, gone with it.
  TDendrogram* Dendrogram = nullptr;
  // "Display dendrogram of keywords".
  void TreeButtonClick();
  // The tree button by the option rules and by the last count.
  void ShowTreeButton();
  void SetTreeButtonByCount(bool on) {
    treeButtonByCount_ = on;
    ShowTreeButton();
  }

  // ---- The text editor (mainwin/ui/MainWindowTextEditor.cpp) ----
  // "Edit" (also the key-word-in-context grid's double-click): the editor
  // created, shown modally and freed.
  void EditBtnClick();

  // ---- The phrase finder (mainwin/ui/MainWindowPhrases.cpp) ----
  // The list `PhraseGrid` shows.
  PhraseListState PhraseList;
  bool PhraseRunBusy = false;  // a phrase run reads the data file
  // "  &Go": the run with the page's top panel and the notebook disabled.
  void FindPhrasesBtnClick();
  void SortPhraseByChange();
  void PhraseGridClickSort(int column);
  void MinFreqPhraseChange();
  void MinWordsChange();
  void MaxWordsChange();
  void PhraseGridPopupPopup();
  void PhraseToExclusionClick();
  void PhraseKwicClick();
  void PhraseGridKeyDown();  // Ctrl+Delete
  void SavePhraseBtnClick();
  void PrintPhraseBtnClick();

  // ---- The vocabulary finder (mainwin/ui/MainWindowVocabulary.cpp) ----
  // The rows of `WGrid` and the lines of `Actionlist`.
  VocabularyPageState Vocabulary;
  bool VocabularyBusy = false;  // the search or the replacements read the data file
  TReplaceWithDlg* ReplaceWithDlg = nullptr;
  void FindWordsClick();
  void MinFreqChange();
  void CheckWordButtons();
  void WGridClickSort(int column);
  void GetKwik2Click();
  void ReplaceBtnClick();
  void ToCatBtnClick();
  void ToSpellBtnClick();
  void RemoveActionBtnClick();
  void ApplyChangesBtnClick();

  // ---- The drag-and-drop dictionary editor (mainwin/ui/MainWindowDragDict.cpp) ----
  // Created with the window at start-up; lives as long as it.
  TDragDictDlg* DragDictDlg = nullptr;
  // "Drag && drop editor..." of the word menu, "Drag and drop editor..." of
  // the crosstab menu and "Drag && drop editor..." of the phrase grid.
  void DragWordBtnClick();
  void DragandDropEditor1Click();
  void DragPhraseBtnClick();
  // The editor loaded from a grid of another window (the classification
  // dialog's feature grid) and shown.
  void OpenDragEditorOn(const QTableView& grid);
  // The editor's "Add word or category": the add-words dialog's command.
  // Nothing until that dialog is part of the program, which leaves the
  // editor's button disabled; the one place to switch it on.
  std::function<void()> DragEditorAddWordsCommand();

  // ---- The definitions window (mainwin/ui/MainWindowDefinitions.cpp) ----
  // Created hidden at start-up; lives as long as the window.
  TDefWindow* DefWindow = nullptr;
  // "View definition" is ticked; when it is not, the definitions window is
  // hidden if it is shown.
  bool DefinitionsWanted();
  // DefinitionsWanted, and the window shown when it is hidden.
  bool ShowDefinitionsWindow();
  // While "View definition" is ticked: the senses of word, or a category's
  // description (its key is the category's path) with the category as
  // caption.
  void ShowWordDefinition(const std::string& word, bool toFront);
  void ShowCategoryDefinition(const std::string& category, const std::string& key, bool toFront);
  // A cell of the frequency grid's row was selected.
  void WordGridSelectCell(int row);
  // A click in the dictionary tree or on "View definition".
  void ListBoxClick();

  // ---- Lemmatization review and preprocessing routines (mainwin/ui/MainWindowRoutines.cpp) ----
  // The routine settings dialog, created at start-up.
  TExtRoutineDlg* ExtRoutineDlg = nullptr;
  // "Review": the lemmatization review, shown modally.
  void EditStemmingClick();
  void NewPreprocessingBtnClick();
  void EditPreprocessingBtnClick();
  void DeletePreprocessingBtnClick();
  // The routine list from the "Proof" folder's routine files, `select`
  // (cp1252) selected when present, else the first. With `applyToOptions`
  // the selection becomes the options' and "Preprocessing:" is unticked
  // when there is no routine.
  void RefillRoutineList(const std::string& select, bool applyToOptions);

 signals:
  // The program ends with this exit code.
  void Ended(int exitCode);

 public slots:
  void BitBtn2Click();   // Close
  void CancelBtnClick();  // Cancel
  void BitBtn4Click();   // Help: the shown page's topic
  // F1's topic: that of the focused bottom button or panel, else the page's.
  int HelpTopicOfFocus() const;
  void RecountClick();    // Recount on the shown page
  void StopButtonClick(); // Stop: the running operation ends
  void FilterButtonClick();  // the case filter dialog, then the filter applied

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void BuildWindow();
  void ShowSessionState();
  void ShowRecordCount();
  // The compile of the tree outside a count, its changes applied as after
  // a count; false when the command is not to go on.
  bool CompileTreeForCommand();
  void Finish(int exitCode);
  void BuildPages();
  // The grids' colours and alignment, and the print buttons.
  void WirePrinting();
  // The list of overlaps and the dictionary's "Print".
  void WireDictionaryDialogs();
  // The key-word-in-context dialog: its host, then (first activation) its
  // columns, options and docking.
  void WireKwic();
  // What the searches over the case texts read of the session, and their
  // option changes applied as after a count.
  TextSearchInput SearchInput();
  void ApplySearchChanges(const TextSearchChanges& c);
  void WireRetrieval();
  void WireSuggestions();
  void WireDefinitions();
  void WireDendrogram();
  void WireTextEditor();
  // What the editor asks of the window; kwicWord receives the word of its
  // "Key-Word-In-Context".
  TFieldEditor::Host TextEditorHost(std::string& kwicWord);
  // Close, Cancel or the close box while the dendrogram window counts or
  // clusters: the run is stopped and the ending follows once it returned.
  bool DeferEndingDuringDendrogramRun(std::function<void()> ending);
  bool dendrogramEndingPending_ = false;  // an ending waits for the dendrogram run
  // A pass of the main window that pumps events and shares the stop flag
  // is running (crosstab, case filter, count, phrase run, key words in
  // context, another window's work through the page flow).
  bool OtherPassRunning() const;
  // While a vocabulary pass runs: Stop, and ending once it has returned
  // (true); false when none runs.
  bool DeferEndingDuringVocabularyPass(std::function<void()> ending);
  void EndingAfterVocabularyPass();
  bool treeButtonByOptions_ = true;
  bool treeButtonByCount_ = false;
  void FirstKwicActivation();
  // What the report at Close offers of the listing.
  void KwicReportExtras();
  void CloseNow();
  void CancelNow();
  void ShowLists();
  void WireRoutines();
  void WirePhrasePage();
  void WireVocabularyPage();
  void ShowVocabularyRows();
  std::vector<int> SelectedVocabularyRows() const;  // data rows of WGrid, increasing
  int vocabularyHeaderColumn_ = -1;
  bool vocabularyHeaderAscending_ = true;
  void WireDictionaryExport();
  void WireDragDict();
  // The key-word-in-context listing of a word on page 4 for the editor.
  void DragEditorKeywordInContext(const std::string& word);
  // The phrase list changed: the grid, the status line and the buttons.
  void ShowPhraseRows();
  // The status line of the page shown, instead of another page's: the
  // phrase count on the phrase finder, else empty (the Frequencies page
  // shows its count's own).
  void ShowPageStatus();
  // A filter of the phrase list (when one exists), with the hourglass and
  // the grid's updates suspended; then the rows shown.
  void FilterPhraseList(const std::function<void(PhraseListState&)>& filter);

  // The crosstab's helpers.
  CrosstabInput CrossInput();
  CrosstabChoices CrossChoices() const;
  void ApplyCrosstabVisibility();
  // The buttons that open windows on the crosstab, by the page's gates.
  void ApplyCrosstabButtons();
  void SetDisplayStatItems(bool resetBeyondFourth);
  void SetSortTableItems();
  void PrepareCrosstabPage();
  void SetSortBoxGrey(bool grey);
  // Runs a pass over the crosstab with the page's panel disabled and the
  // table greyed; shows the table and lays the grid out after it.
  void RunCrosstabPass(const std::function<void()>& pass, QColor passColor);
  // A new count: the crosstab and its statistics are stale, the statistic
  // goes back to "None".
  void CrosstabCountStarts();

  UiServices& ui_;
  std::unique_ptr<MainSession> session_;
  // The frequency page's helpers.
  void WireFrequencyPage();
  std::vector<int> SelectedWordRows() const;  // data rows, in the grid's order
  std::vector<std::string> WordsOfRows(const std::vector<int>& rows) const;
  std::vector<std::string> SelectedCrossLabels() const;
  void SetWordSortBoxGrey(bool grey);
  // Adds words to the exclusion file and reloads its list box; false (the
  // error shown, nothing changed) when the file cannot be used.
  bool AddToExclusionListBox(const std::vector<std::string>& words);
  void ShowWordGridRows();  // the table's rows changed in place
  // The sort box's first and fifth items name words or keywords by the
  // `Show` box (`UpdateWordSortCaptions`).
  void UpdateWordSortBoxCaptions();
  // A refilled table takes again the order of the last header click, else
  // the table order that the sort box shows.
  void KeepWordGridOrder();
  // The word grid no longer matches the dictionary: its font in italics and
  // "Recount" enabled.
  void ShowWordGridOutdated();
  // The crosstab grid's font in italics: its counts are out of date.
  void ShowCrosstabOutdated();
  // After a comparison was applied or removed: the sort box gets the norm
  // items while the table has their columns, and loses them with them.
  void ShowNormColumns();
  // The comparison in force applied again after the table was filled.
  void ReapplyNorms();
  std::unique_ptr<NormCommands> norms_;
  std::unique_ptr<TSaveInfoDlg> saveInfoDlg_;
  CategoryPaths categoryPaths_;  // rebuilt after each count
  int wordHeaderColumn_ = -1;    // the column of the last header click
  bool wordHeaderAscending_ = true;
  CrosstabTableModel* crossModel_ = nullptr;
  QSortFilterProxyModel* crossSort_ = nullptr;
  // Close, Cancel or the close box asked for while a crosstab pass runs:
  // the pass is stopped and the ending follows once it has returned.
  std::function<void()> endingAfterCrosstab_;
  bool cancelAfterCrosstab_ = false;
  // The classification dialog's feature grid while that dialog is open.
  const QTableView* classificationFeatureGrid_ = nullptr;
  // A heat map is being prepared (events are pumped meanwhile): no second
  // one starts inside it.
  bool heatMapPreparing_ = false;
  bool DeferEndingDuringCrosstab(std::function<void()> ending, bool cancel);
  // The grid is ordered by a heading click, not by the sort box.
  bool headerSorted_ = false;
  int headerSortColumn_ = -1;
  Qt::SortOrder headerSortOrder_ = Qt::AscendingOrder;
  std::unique_ptr<OptionsBinder> binder_;
  std::unique_ptr<PageFlow> flow_;
  FrequencyTableModel* wordModel_ = nullptr;
  PhraseTableModel* phraseModel_ = nullptr;
  int phraseHeaderColumn_ = -1;  // the column of the last header click
  bool phraseHeaderAscending_ = true;
  WordCounter counter_;
  // A Close asked for during a count came from the button (else from the
  // window's close box).
  bool closeByButton_ = false;
  bool cancelling_ = false;
  // The window was closed while a suggestion run let events run: the run
  // is stopped and the window closes once it has returned.
  bool closeAfterSuggest_ = false;
  // A close, Close or Cancel asked for while a vocabulary pass let events
  // run: the pass is stopped and this runs once it has returned.
  std::function<void()> vocabularyEnding_;
  bool finished_ = false;
  int exitCode_ = 0;
};

}  // namespace lexi
