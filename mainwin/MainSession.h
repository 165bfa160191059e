#pragma once
// The main window's start-up and shut-down without the window: the launch
// protocol with the host, what happens when the window is created and first
// activated, and the three ways of ending (Close, closing the window,
// Cancel). `TForm1` owns one MainSession and calls these steps from its
// events; tests drive them directly.
//
// Launch protocol: `lexitune DATAFILE TEXTVAR... [/ CROSSVAR...]`. Argument
// 1 is made absolute before anything else (AbsoluteArguments); the program
// never changes its current folder.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/CaseFilter.h"
#include "engine/CategoryTree.h"
#include "engine/DataModule.h"
#include "engine/DictionaryInfo.h"
#include "engine/FrequencyReport.h"
#include "engine/HostVariables.h"
#include "engine/OptionsFiles.h"
#include "engine/Probability.h"
#include "engine/RunState.h"
#include "engine/Speller.h"
#include "engine/SuggestWords.h"
#include "engine/UiServices.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/HostIndex.h"
#include "mainwin/OptionRules.h"
#include "platform/DbfTable.h"
#include "platform/Folders.h"
#include "platform/RecordOrder.h"

namespace lexi {

// Exit codes of the program.
enum LexituneExit : int {
  kExitOk = 0,          // Close, closing the window, Cancel
  kExitDataFile = 1,    // the data file or its index cannot be opened
  kExitUsage = 2,       // no data file, no variable, an unknown variable
};

// The question shown when the program is started without arguments.
inline constexpr std::string_view kNotStandaloneText =
    "Lexitune is not a standalone application but an addon module for \r\n"
    "Tabulon and Glyphoria.\r\n"
    "\r\n"
    "Click YES to obtain more information on how to run Lexitune from either \r\n"
    "one of these programs.";
// The help topic on how to start the program from a host.
inline constexpr int kLaunchHelpTopic = 490;
// The caption before the data file's name.
inline constexpr std::string_view kMainCaption = "Lexitune v5.0 - ";

// The arguments with argument 1 made absolute against currentFolder.
std::vector<std::string> AbsoluteArguments(std::vector<std::string> args, const std::filesystem::path& currentFolder);

// The launch with fewer than two arguments, as the window's first paint
// answers it: without arguments the question above (Yes shows help topic
// 490 and "Click OK to close the application"); with the data file alone
// the error "No variable selected". Returns the exit code.
int AnswerShortLaunch(size_t argumentCount, UiServices& ui);

class MainSession {
 public:
  // args: arguments 1..n (argument 1 already absolute). The data file is
  // opened as dm's Table1.
  MainSession(std::vector<std::string> args, const RunFolders& folders, UiServices& ui, TDM& dm);
  ~MainSession();  // FormDestroy when it has not run
  MainSession(const MainSession&) = delete;
  MainSession& operator=(const MainSession&) = delete;

  // More than one argument: the window does its start-up work.
  bool Launched() const { return Args.size() > 1; }

  // Window creation with more than one argument: deletes the host report
  // file, opens the data file and the host index, checks the variables of
  // the command line and fills the note-field list. False after an error
  // was shown; the program then ends with ExitCode.
  bool FormCreate();
  // The first activation: options (global settings file, then the data
  // file's options file, then the dictionary information), variable
  // descriptions, the lists of the window's boxes, the exclusion list and
  // the categorization dictionary with their backups. Runs once; false when
  // it did not run.
  bool FormActivate();

  // Close (the "&Close" button, before the window closes): saves the
  // options and, when the host launched the program and words were
  // counted, shows the output dialog and writes the report. When the report
  // cannot be written, the user chooses Retry or Cancel, which closes
  // without a report. True when the window may close.
  bool CloseClicked();
  // The window is closing (by Close or its frame): saves the options, then
  // the dictionary information (with the open folders when the level type
  // is "As shown").
  void FormCloseQuery();
  void FormClose();
  // Cancel: the destruction work only; nothing is saved.
  void CancelClicked() { FormDestroy(); }
  // Frees everything, closes the data file and removes the work files of
  // the temporary folder. Runs once; errors are ignored.
  void FormDestroy();

  // Saves the options into the data file's options file.
  bool SaveOptions();
  // The input of the report: the totals and grids the count left, the
  // captions of the window's choices.
  FrequencyReportInput ReportInput() const;

  // ---- State (the main window module's globals) ----
  std::vector<std::string> Args;
  UiServices& Ui;
  RunSettings Settings;
  AnalysisOptions Options;
  HostCommandLine Command;
  std::filesystem::path DataFileName;
  std::filesystem::path IndexFileName;
  bool FirstActivation = true;
  bool FormDestroyed = false;
  int TextVarCount = 0;
  int CrossVarCount = 0;
  int ExitCode = kExitOk;
  std::string Caption{kMainCaption};

  TDM& DM;
  std::string FilterExpression;
  bool FilterActive = false;
  RecordCountPanel RecordCount;
  // The content filter chosen in the case filter dialog (category keys,
  // empty for none), and the description of the one in force.
  std::string FilterCategory1;
  std::string FilterCategory2;
  std::string CodeBoolean = "OR";
  bool DoNotContains = false;
  std::string CategoryFilterText;
  // The case filter is reading the records: Filter, Recount and page
  // changes wait.
  bool CaseFilterBusy = false;

  // Items of the window's boxes.
  std::vector<std::string> NoteFields;          // "<none>", character and memo fields
  std::vector<std::string> DendrogramVariables;  // numeric and character fields
  std::vector<std::string> StemmingList;         // "Proof/*.lem" names
  bool StemmingAvailable = false;
  std::vector<std::string> CrossWith;            // crosstab "With:" items
  int CrossWithIndex = 0;
  // The crosstab's sort and display choices as their boxes show them (the
  // report's title of the crosstab).
  std::string SortTableListText = "Keyword";
  // The key-word-in-context listing's word and sort order, as the report's
  // output dialog names them (set by the window when a listing exists).
  std::string KwicWord;
  std::string KwicOrder;
  std::string DisplayStatText = "Count";
  std::vector<std::string> WeightVarList;        // "<none>", integer and floating-point fields

  VariableInfoList Variables;
  TDictInfo DictInfo;
  CategoryTree Tree;
  std::vector<std::string> ExclusionWords;  // the exclusion list as loaded (EListBox)
  // The category choice dialog reloads its tree: the dictionary changed.
  bool CategoryChoiceReload = false;
  // The full path chosen last in the category choice dialog.
  std::string ChosenCategory;
  // What the add-words dialog shares with the tree's commands.
  WordAddingState WordAdding;
  // The exclusion list file's size and time when ExclusionWords was read,
  // and whether the program changed the words since (only then does a
  // compile save them).
  std::optional<FileStamp> ExclusionStamp;
  bool ExclusionWordsModified = false;
  // The last save of the options failed and was reported.
  bool OptionsSaveFailed = false;

  // The run's lists, totals and frequency table (the count fills them).
  RunState State;

  // The word count (TForm1.CountWords) of the text variables of the command
  // line over the data file in its active order, with the options, the
  // category tree and the exclusion list as the window holds them. The
  // compile saves the tree and the exclusion list to their files only when
  // the program changed them; the locked categories come from the dictionary
  // information. A tree or exclusion list whose file changed on disk since
  // it was read is read again first, so an edit made outside the program
  // is never reverted. The frequency table is filled (and shown in the order of
  // "Sort words by"). Returns what the window applies; a file that could
  // not be saved is reported and ends the count with an empty table.
  CountOptionChanges CountWords();
  // "Lemmatization:"'s language changed: the lemma monitor and its file go.
  void ClearLemmaMonitor();
  // Reads the tree and the exclusion list again when their files changed
  // on disk since they were read.
  void RereadFilesChangedOnDisk();

  // The compile of the window's tree outside a count, for every command
  // that needs the compiled lists without counting: the tree, the
  // dictionary information and the exclusion list compiled as CountWords
  // compiles them, into the session's dictionary and KeywordFreqList, or
  // into lists of the caller's own. A file that could not be saved is
  // reported and nothing is compiled.
  struct TreeCompile {
    bool Compiled = false;
    // "Allow overlaps" ticked, the two unticks, the first page: applied by
    // the window as after a count.
    CountOptionChanges Changes;
    // The user cancelled at the overlap question.
    bool Cancelled = false;
    // The session's KeywordFreqList was refilled: what was built on the
    // old one (the crosstab and its statistics) no longer matches it.
    bool KeywordListRefilled = false;
  };
  TreeCompile CompileTree();
  TreeCompile CompileTree(CompiledDictionary& dictionary, FastStringList& keywords);

  // The spell checker, configured by each of its users (ConfigureSpeller).
  Speller Spell;
  // The speller options as the window holds them.
  SpellerSetup SpellerOptions() const;
  // The suggestion run over the window's tree: compiled with
  // categorization on and "Select items" off into lists of its own (the
  // count's lists and the crosstab stay as they were); the compile's
  // option changes are returned in compile for the window to apply.
  // started is called when the pages start to fill.
  SuggestResult SuggestWords(const std::function<void()>& started, TreeCompile& compile);

  // ApplyCategoryFilter over the data file with the session's filter; on
  // success CategoryFilterText describes it. The record count is shown
  // anew either way.
  CaseFilterResult ApplyCategoryFilter();
  // The record-count panel from the active order and the filter texts.
  void ShowRecordCount();
  // The outputs of the other views for the report.
  ReportExtras Extras;
  // Extras.AppendDendrogram is set exactly while `ClusteringDone` is: the
  // keyword dendrogram's output step (re-running the keyword clustering
  // when its text dendrogram is missing). Called before the output dialog.
  void RefreshDendrogramExtra();
  // The run's statistics state (`DropLeadingZero`, rank statistics).
  TeststatState Teststat;
  // 0 until a count has been shown.
  double ProcessedWords() const { return State.ProcessedWords; }
  // The report's totals and the frequency table as text (header row first).
  FrequencyReportTotals ReportTotals() const;
  ReportGrid FrequencyGridText() const;

 private:
  bool Fail(int exitCode, const std::string& message);
  void FillFieldLists();
};

// The captions of the `Show` box and of the frequency sort box as the
// report names them.
std::string ShowCaption(int show);
std::string SortWordListCaption(int sortWordList, int show);

}  // namespace lexi
