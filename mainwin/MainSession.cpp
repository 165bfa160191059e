/*
 * Runs one host-launched session on a data file. The constructor parses the host's command line.
 * FormCreate opens the table and its host index and resolves the variables; FormActivate loads the
 * options, languages, exclusion list and dictionary once. After that, counts, dictionary compiles,
 * category filters and suggestions run on the shared State, Options, Tree and exclusion words.
 * Closing saves the options, sends the host a frequency report only for a finished count, and
 * saves the dictionary information. FormDestroy, which the destructor also calls, runs once: it
 * empties the lists, closes the tables and clears the private temporary folder.
 */
#include "mainwin/MainSession.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "engine/DictionaryFiles.h"
#include "engine/UiHelpers.h"
#include "engine/WordCount.h"
#include "maps/DendrogramOutput.h"
#include "maps/DendrogramState.h"
#include "platform/Cp1252.h"
#include "platform/DbfRewrite.h"
#include "platform/IdxHeader.h"
#include "platform/PathLookup.h"
#include "platform/TextFile.h"
#include "platform/XbaseExpr.h"

namespace fs = std::filesystem;

namespace lexi {

namespace mainsession_impl {

std::vector<std::string> SplitTabs(const std::string& joined) {
  std::vector<std::string> items;
  // An empty string gives no items. Otherwise every tab separates two items, so "a\t\tb" gives
  // {"a", "", "b"} and a trailing tab gives a trailing empty item.
  if (joined.empty()) return items;
  size_t start = 0;
  for (;;) {
    size_t tab = joined.find('\t', start);
    items.push_back(joined.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return items;
}

// Removes the named files of a folder, whatever their letter case.
void DeleteFilesNoCase(const fs::path& folder, std::initializer_list<const char*> names) {
  std::error_code ec;
  for (const char* name : names)
    while (auto found = FindPathNoCase(folder, name)) {
      if (!fs::remove(*found, ec)) break;
    }
}

}  // namespace mainsession_impl

std::vector<std::string> AbsoluteArguments(std::vector<std::string> args, const fs::path& currentFolder) {
  // Only the data file argument is made absolute: "data/x.dbf" with current folder "/work" becomes
  // "/work/data/x.dbf".
  if (!args.empty() && !args[0].empty()) {
    fs::path p(args[0]);
    if (p.is_relative()) args[0] = (currentFolder / p).lexically_normal().string();
  }
  return args;
}

int AnswerShortLaunch(size_t argumentCount, UiServices& ui) {
  // With only the data file given there is no variable to count. Otherwise the user is asked
  // whether to see the launch help. Every path returns kExitUsage.
  if (argumentCount == 1) {
    ui.ShowError("No variable selected");
  } else if (ui.AskYesNo(std::string(kNotStandaloneText))) {
    ui.ShowHelpTopic(kLaunchHelpTopic);
    ui.ShowInformation("Click OK to close the application");
  }
  return kExitUsage;
}

std::string ShowCaption(int show) {
  static const char* const kShow[] = {"All", "Included", "Leftover"};
  // Only 0, 1 and 2 have a caption; any other value gives "".
  return show >= 0 && show < 3 ? kShow[show] : "";
}

std::string SortWordListCaption(int sortWordList, int show) {
  // Show mode 1 lists keywords, so the word-based captions 0 and 4 name keywords instead.
  const bool keyword = show == 1;
  switch (sortWordList) {
    case 0: return keyword ? "Keyword" : "Word";
    case 1: return "Frequency";
    case 2: return "Case occurrence";
    case 3: return "Dictionary Order";
    case 4: return keyword ? "Keyword ending" : "Word ending";
    default: return "";
  }
}

MainSession::MainSession(std::vector<std::string> args, const RunFolders& folders, UiServices& ui, TDM& dm)
    : Args(std::move(args)), Ui(ui), Settings(folders), DM(dm), State(ui) {
  // The command line is parsed only when the program was launched with a data file; otherwise
  // Command and TextVarCount keep their defaults.
  if (Launched()) {
    Command = HostCommandLine::Parse(Args);
    TextVarCount = lexi::TextVarCount(Args);
  }
}

MainSession::~MainSession() { FormDestroy(); }

bool MainSession::Fail(int exitCode, const std::string& message) {
  // Returns false so that callers can end with return Fail(...), leaving the exit code for the
  // caller of FormCreate.
  ExitCode = exitCode;
  Ui.ShowError(message);
  return false;
}

bool MainSession::FormCreate() {
  if (!Launched()) return false;
  DataFileName = fs::path(Args[0]);
  // The host must never read an earlier run's report.
  DeleteHostOutputFile(Settings.ProgramFolder);
  try {
    // A change of many records that a killed run left half made is taken
    // back before the file is read.
    FinishTableRewrites(DataFileName);
    // The order matters: pending rewrites are finished, then the table is opened, the index is
    // applied, and only then are variables resolved against the table's field names.
    DM.OpenTable1(DataFileName);
  } catch (const std::exception& e) {
    return Fail(kExitDataFile, "The data file " + cp1252::FromUtf8(DataFileName.string()) +
                                   " cannot be opened: " + e.what());
  }
  try {
    HostIndex index = OpenHostIndex(DM.Table1(), DataFileName, Settings.SettingsFolder);
    IndexFileName = index.IndexFileName;
    DM.SetTable1Order(index.Order);
    FilterExpression = index.FilterExpression;
    FilterActive = index.FilterActive;
  } catch (const std::exception& e) {
    return Fail(kExitDataFile, "The index of the data file cannot be used: " + std::string(e.what()));
  }

  if (std::string problem = Command.ResolveVariables(DM.FieldNames()); !problem.empty())
    return Fail(kExitUsage, problem);
  // CrossVarCount is set from the resolved variables; FormActivate resets it and counts them
  // again.
  CrossVarCount = static_cast<int>(Command.CrossVariables.size());

  try {
    // Counting the records walks the index order, so a bad index can surface only here and gets
    // the same message.
    ShowRecordCount();
  } catch (const std::exception& e) {
    return Fail(kExitDataFile, "The index of the data file cannot be used: " + std::string(e.what()));
  }
  FillFieldLists();
  return true;
}

void MainSession::FillFieldLists() {
  NoteFields = {"<none>"};
  DendrogramVariables.clear();
  WeightVarList = {"<none>"};
  const DbfTable& table = DM.Table1();
  for (int i = 0; i < table.FieldCount(); ++i) {
    const std::string& name = table.Field(i).name;
    switch (table.FieldClass(i)) {
      case DbfFieldClass::String:
        NoteFields.push_back(name);
        DendrogramVariables.push_back(name);
        break;
      case DbfFieldClass::Memo:
        NoteFields.push_back(name);
        break;
      case DbfFieldClass::SmallInt:
      case DbfFieldClass::Integer:
      case DbfFieldClass::Float:
      case DbfFieldClass::Double:
        DendrogramVariables.push_back(name);
        WeightVarList.push_back(name);
        break;
      default:
        break;
    }
  }
}

bool MainSession::FormActivate() {
  // Only the first activation of a created session does this work; later calls return false.
  if (!FirstActivation || !Launched() || !DM.Table1Active()) return false;
  using namespace mainsession_impl;

  // Work files of an earlier run.
  CrossVarCount = 0;
  DeleteHostOutputFile(Settings.ProgramFolder);
  DeleteFilesNoCase(Settings.TempFolder, {"LEXITUNE.CL1", "LEXITUNE.CL2"});

  // Lemmatization languages.
  std::string proof = cp1252::FromUtf8(ResolvePathNoCase(Settings.ProgramFolder, "Proof").string());
  StemmingList = SplitTabs(ListFileNames(proof + "/*.lem"));
  StemmingAvailable = !StemmingList.empty();
  // Without any ".lem" file stemming is switched off, and again after each options load, since a
  // loaded file could turn it back on.
  if (!StemmingAvailable) Options.StemmingActive = false;

  // Options: the global settings file, the brackets forced, then the data
  // file's options file over them, then the dictionary's information.
  Settings.DataFileName = DataFileName;
  Settings.LoadOptions(true, Options, Ui);
  // The global file's bracket settings are overridden before the data file's options are read, so
  // only the data file's own options file can change them.
  Options.InBracket = false;
  Options.IgnoreBracket = false;
  Options.InBraces = true;
  Settings.LoadOptions(false, Options, Ui);
  if (!StemmingAvailable) Options.StemmingActive = false;
  DictInfo.LoadDictInfo(Options, Ui);
  Caption = std::string(kMainCaption) + cp1252::ToUpper(cp1252::FromUtf8(DataFileName.filename().string()));

  // Variable descriptions of every field.
  ShowSkippedVariableInfo(Ui, Variables.LoadVariableInfo(DataFileName, DM.FieldNames()));

  // The crosstab's "With:" box.
  CrossWith = {"<other keywords>", "<cases number>"};
  for (const auto& v : Command.CrossVariables) {
    CrossWith.push_back(v);
    ++CrossVarCount;
  }
  if (TextVarCount > 1) CrossWith.push_back("<variables>");
  // With only the two fixed items the first is selected; otherwise index 2, the first cross
  // variable or "<variables>".
  CrossWithIndex = CrossWith.size() == 2 ? 0 : 2;

  // The exclusion list: the default one when none is chosen.
  if (Options.ExclusionL.empty()) {
    std::error_code ec;
    fs::path def = DefaultExclusionFile(Settings.ProgramFolder);
    if (fs::is_regular_file(def, ec)) Options.ExclusionL = cp1252::FromUtf8(def.string());
  }
  ExclusionWords.clear();
  // A file that cannot be read leaves the list empty with its stamp unchanged, so a later reread
  // tries again.
  if (const auto exclusionFile = FindDictionaryFile(Options.ExclusionL)) {
    try {
      ExclusionWords = ReadExclusionFile(*exclusionFile);
      ExclusionStamp = StampOf(*exclusionFile);
      ExclusionWordsModified = false;
      SaveExclusionBackup(Options.ExclusionL, ExclusionWords);
    } catch (const FileError& e) {
      Ui.ShowError(e.what());
    }
  }

  // The categorization dictionary and the folders that were open.
  if (LoadDictionaryTree(Tree, Options, true, Ui)) DictInfo.SetOpenFolders(Tree);

  // Everything loaded here invalidates any earlier count.
  SetRecountNeeded(State);
  FirstActivation = false;
  return true;
}

bool MainSession::SaveOptions() {
  if (DataFileName.empty()) return false;
  Settings.DataFileName = DataFileName;
  // A data folder that cannot be written fails every save the same way:
  // the user hears of it once, not at every attempt to close.
  SilentUiServices quiet;
  // After a failed save, later attempts are silent; a successful save clears the flag, so the next
  // failure is shown again.
  const bool saved = Settings.SaveOptions(Settings.ProjectOptionsFile(), Options, OptionsSaveFailed ? quiet : Ui);
  OptionsSaveFailed = !saved;
  return saved;
}

void MainSession::RefreshDendrogramExtra() {
  // The report reruns keyword clusterings only: a case clustering needs
  // the data file's labels, and a keyword tree would misname it.
  if (!State.ClusteringDone || !Options.ClusterWord) {
    // With no extra set, the report carries no dendrogram.
    Extras.AppendDendrogram = nullptr;
    return;
  }
  // The lambda captures this and runs later, while WriteFrequencyReport writes the report, so it
  // must be set before ReportInput copies Extras.
  Extras.AppendDendrogram = [this](const fs::path& report) {
    KeywordClusterInput rerun;
    rerun.State = &State;
    rerun.Options = &Options;
    // As the dendrogram window ran it: the box counts only where it is shown.
    rerun.ClusterVariant = ClusterVariantOf(Options);
    rerun.SecondOrder = Options.ClusterOrder == 1;
    rerun.TempFolder = Settings.TempFolder;
    rerun.Teststat = &Teststat;
    rerun.Ui = &Ui;
    AppendDendrogramToOutput(report, rerun, Options.Leaves);
  };
}

FrequencyReportInput MainSession::ReportInput() const {
  FrequencyReportInput in;
  in.TextVariables = Command.TextVariables;
  in.Totals = ReportTotals();
  in.FrequencyGrid = FrequencyGridText();
  in.Extras = Extras;
  auto& c = in.Captions;
  c.Show = ShowCaption(Options.Show);
  c.SortWordList = SortWordListCaption(Options.SortWordList, Options.Show);
  c.KwicWord = KwicWord;
  c.KwicOrder = KwicOrder;
  c.CrossValue = Options.Lexitune == 1 ? "Case occurrence" : "Keyword frequency";
  // An index outside the list leaves the crosstab's "With" caption empty.
  if (CrossWithIndex >= 0 && CrossWithIndex < static_cast<int>(CrossWith.size())) c.CrossWith = CrossWith[CrossWithIndex];
  c.SortTableList = SortTableListText;
  c.DisplayStat = DisplayStatText;
  return in;
}

FrequencyReportTotals MainSession::ReportTotals() const {
  FrequencyReportTotals t;
  t.TotalWordsRead = State.TotalWordsRead;
  t.ValidCaseCount = State.ValidCaseCount;
  t.ExcludedWordsCount = State.ExcludedWordsCount;
  t.CategorizedCount = State.CategorizedCount;
  t.ProcessedWords = State.ProcessedWords;
  t.IncludedWordTotal = State.IncludedWordTotal;
  t.IncludedWordCount = State.IncludedWordCount;
  t.ProcessingSeconds = State.ProcessingSeconds;
  return t;
}

ReportGrid MainSession::FrequencyGridText() const {
  ReportGrid grid;
  // The first row holds the headers; each following row has kWordGridColumns cells.
  grid.emplace_back(WordGridHeaders.begin(), WordGridHeaders.end());
  for (int r = 0; r < State.WordGrid.RowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < kWordGridColumns; ++c) row.push_back(State.WordGrid.Cell(State, r, c));
    grid.push_back(std::move(row));
  }
  return grid;
}

void MainSession::RereadFilesChangedOnDisk() {
  try {
    ReloadCategoryTreeIfChangedOnDisk(Tree);
  } catch (const std::exception& e) {
    Ui.ShowError(e.what());
  }
  const auto file = FindDictionaryFile(Options.ExclusionL);
  if (!file) return;
  const auto stamp = StampOf(*file);
  // An unchanged stamp skips the read. A changed file replaces the in-memory words and clears
  // their modified flag, so the disk version wins.
  if (stamp == ExclusionStamp) return;
  try {
    ExclusionWords = ReadExclusionFile(*file);
    ExclusionStamp = stamp;
    ExclusionWordsModified = false;
  } catch (const FileError& e) {
    Ui.ShowError(e.what());
  }
}

CountOptionChanges MainSession::CountWords() {
  // Nothing is reset while another pass reads the lists and the records.
  const PassRun pass(Ui, kWordCountPass);
  // When another pass holds the lists, nothing is read or reset and the caller gets a refusal.
  if (!pass) {
    CountOptionChanges refused;
    refused.Refused = true;
    return refused;
  }
  RereadFilesChangedOnDisk();
  WordCountInput input;
  input.Table = &DM.Table1();
  input.Cursor = &DM.Table1Cursor();
  input.TextVariables = Command.TextVariables;
  input.CrossVariables = Command.CrossVariables;
  input.Variables = &Variables;
  input.Tree = DictionaryItemsOf(Tree);
  input.Hooks.IsCategoryLocked = [this](const std::string& path) { return DictInfo.IsCategoryLocked(MarkKey(path)); };
  input.Hooks.SaveCategoryTree = [this] {
    if (auto file = FindDictionaryFile(Options.ChangeL)) SaveCategoryTreeIfChanged(Tree, *file);
  };
  input.Hooks.SaveExclusionList = [this] {
    if (!ExclusionWordsModified) return;
    if (auto file = FindDictionaryFile(Options.ExclusionL)) {
      SaveExclusionFile(*file, ExclusionWords);
      // The stamp is updated after writing, so the next reread does not load the program's own
      // save back.
      ExclusionStamp = StampOf(*file);
      ExclusionWordsModified = false;
    }
  };
  input.Folders = RunFolders{Settings.ProgramFolder, Settings.TempFolder, Settings.SettingsFolder};
  State.Show = static_cast<ShowMode>(std::clamp(Options.Show, 0, 2));

  CountOptionChanges changes;
  // The count replaces the per-case records the data module points to.
  DM.Table2 = nullptr;
  try {
    changes = lexi::CountWords(State, Options, input);
    DM.Table2 = State.CaseRecords.get();
  } catch (const std::exception& e) {
    // A file the compile must save could not be (read-only, or a tree
    // that failed to load), or memory ran out: the lists were already
    // emptied, so the table is emptied with them and the count ends here,
    // with the recount still pending.
    const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr;
    if (outOfMemory) State.CountOutOfMemory = true;
    changes.Error = outOfMemory ? std::string(kCountOutOfMemory) : std::string(e.what());
    Ui.ShowError(changes.Error);
    ShowProgress(Ui, 0);
    FillWordGrid(State);
    HideStopButton(Ui);
    return changes;
  }
  // "Frequency" and "Case occurrence" are the grid's own orders (columns
  // 1 and 5); the others were given to the word list by the count.
  if (changes.Ran && (changes.SortWordList == 1 || changes.SortWordList == 2)) {
    // Frequency sorts by grid column 1 and case occurrence by column 5; the grid is then reported
    // as filled.
    State.WordGrid.SortRowsByValue(State, changes.SortWordList == 1 ? 1 : 5, false);
    if (State.WordGridFilled) State.WordGridFilled();
  }
  return changes;
}

void MainSession::ShowRecordCount() {
  // The count of records in the current order is given with the table's total, the host filter and
  // the category filter description.
  RecordCount = lexi::ShowRecordCount(static_cast<uint32_t>(DM.Table1Cursor().Count()), DM.Table1().RecordCount(),
                                      FilterActive, FilterExpression, CategoryFilterText);
}

MainSession::TreeCompile MainSession::CompileTree() {
  TreeCompile compiled = CompileTree(State.Dictionary, State.KeywordFreqList);
  if (compiled.Compiled) {
    // A successful compile refills the keyword list, which is then marked as sorted.
    State.KeywordFreqList.SetSorted(true);
    compiled.KeywordListRefilled = true;
  }
  return compiled;
}

MainSession::TreeCompile MainSession::CompileTree(CompiledDictionary& dictionary, FastStringList& keywords) {
  // As for a count: edits made outside the program are read, never reverted.
  RereadFilesChangedOnDisk();
  TreeCompile compiled;
  Tokenizer tok;
  CompileResult r;
  try {
    // A compile that throws is reported, and an unmarked result is returned, so Compiled stays
    // false and no option changes are applied.
    r = dictionary.CompileDictionaries(Options, Tree, DictInfo, &ExclusionWords, tok, keywords, Ui);
  } catch (const std::exception& e) {
    Ui.ShowError(e.what());
    return compiled;
  }
  compiled.Compiled = true;
  compiled.Cancelled = r.Cancelled;
  compiled.Changes.CheckOverlap = r.CheckOverlap;
  compiled.Changes.UncheckSubstitutionActive = r.UncheckSubstitutionActive;
  compiled.Changes.UncheckExclusionActive = r.UncheckExclusionActive;
  compiled.Changes.ShowFirstPage = r.ShowFirstPage;
  compiled.Changes.OverlapRows = r.OverlapRows;
  return compiled;
}

CaseFilterResult MainSession::ApplyCategoryFilter() {
  CaseFilterInput input;
  input.DM = &DM;
  input.TextVariables = Command.TextVariables;
  input.Folders = RunFolders{Settings.ProgramFolder, Settings.TempFolder, Settings.SettingsFolder};
  input.FilterExpression = FilterExpression;
  input.FilterActive = FilterActive;
  input.Choice = {FilterCategory1, FilterCategory2, CodeBoolean, DoNotContains};
  CaseFilterBusy = true;
  CaseFilterResult r;
  try {
    r = lexi::ApplyCategoryFilter(State, Options, input);
  } catch (...) {
    // The busy flag is cleared on every exit, including an exception that is passed on to the
    // caller.
    CaseFilterBusy = false;
    throw;
  }
  CaseFilterBusy = false;
  // A filter that failed left the order, and so its description, in force.
  if (r.Applied) CategoryFilterText = r.CategoryFilterText;
  try {
    ShowRecordCount();
  } catch (const std::exception& e) {
    // A failure to count only shows a message; the filter result is still returned.
    Ui.ShowError(e.what());
  }
  return r;
}

void MainSession::ClearLemmaMonitor() { lexi::ClearLemmaMonitor(State.LemmaMonitor, Settings.TempFolder); }

bool MainSession::CloseClicked() {
  Ui.SetStatusText("Save ini");
  SaveOptions();
  // A report goes to the host only when it launched the program and words were processed. The
  // method returns true on every path, so the window always closes.
  if (Options.LaunchedByHost && ProcessedWords() > 0) {
    // The host must never read a partial count as a whole one.
    if (State.CountStopped || State.CountOutOfMemory) {
      Ui.ShowInformation(std::string("The last count did not finish (") +
                         (State.CountStopped ? "stopped" : "not enough memory") + "); no report is sent to the host.");
      return true;
    }
    const fs::path report = HostOutputFile(Settings.ProgramFolder);
    for (;;) {
      try {
        // The dendrogram extra is set again on each attempt, so it matches the current state.
        RefreshDendrogramExtra();
        WriteFrequencyReport(report, ReportInput(), Options, [this] { SaveOptions(); }, Ui);
        return true;
      } catch (const std::exception& e) {
        // The window must still close when the program folder cannot be
        // written (a system-wide install).
        const std::string text = "The report " + report.filename().string() + " cannot be written to the folder " +
                                 cp1252::FromUtf8(report.parent_path().string()) + ":\r\n" + e.what() +
                                 "\r\n\r\nRetry tries again; Cancel closes without a report.";
        // Button 0 is Retry and loops again; any other choice closes without a report.
        if (Ui.ChooseButton("Lexitune", text, {"Retry", "Cancel"}) != 0) return true;
      }
    }
  }
  return true;
}

void MainSession::FormCloseQuery() { SaveOptions(); }

void MainSession::FormClose() {
  // A session that never activated never loaded options or a dictionary, so nothing is saved over
  // the dictionary information.
  if (!Launched() || FirstActivation) return;
  DictInfo.SaveDictInfo(Options.AsShown == 1, Options, &Tree);
}

void MainSession::FormDestroy() {
  if (FormDestroyed) return;
  // The flag makes a second call, such as the destructor's after an explicit one, do nothing.
  FormDestroyed = true;
  try {
    Tree.Clear();
    ExclusionWords.clear();
    Variables.Clear();
    State.WordFreqList.Clear();
    State.KeywordFreqList.Clear();
    State.ZeroKeywords.Clear();
    FilterCategory1.clear();
    FilterCategory2.clear();
    DM.CloseTables();
  } catch (...) {
  }
  // The temporary folder is private to this run: every work file in it goes.
  std::error_code ec;
  // Each entry of the temporary folder is removed, but the folder itself stays. Removal errors are
  // ignored, and an iteration error ends the loop.
  for (fs::directory_iterator it(Settings.TempFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    fs::remove_all(it->path(), ec2);
  }
}

}  // namespace lexi

namespace lexi {

SpellerSetup MainSession::SpellerOptions() const {
  return SpellerSetup{Settings.ProgramFolder, Options.DictionaryList, Options.IgnoreUppercase, Options.IgnoreNumbers};
}

SuggestResult MainSession::SuggestWords(const std::function<void()>& started, TreeCompile& compile) {
  SuggestInput in;
  in.ProgramFolder = Settings.ProgramFolder;
  in.Tree = DictionaryItemsOf(Tree);
  in.NoThesaurus = Options.NoThesaurus;
  in.Speller = SpellerOptions();
  in.Started = started;
  in.CaseSensitive = Options.CaseSensitive;
  // The lambda writes its result into the caller's compile object and returns true only for a
  // compile that finished and was not cancelled.
  in.Compile = [this, &compile](CompiledDictionary& dict, FastStringList& keywords) {
    // Categorization on and "Select items" off for this compile only; both
    // boxes are put back as they were.
    const bool categorize = Options.SubstitutionActive;
    const bool select = Options.CanSelect;
    Options.SubstitutionActive = true;
    Options.CanSelect = false;
    compile = CompileTree(dict, keywords);
    // Both options are restored from the values saved above, whatever the compile's result.
    Options.SubstitutionActive = categorize;
    Options.CanSelect = select;
    return compile.Compiled && !compile.Cancelled;
  };
  return lexi::SuggestWords(Spell, in, Ui);
}

}  // namespace lexi
