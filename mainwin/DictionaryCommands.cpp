/*
 * Dictionary-page commands act on the shared MainSession (options, exclusion words and stamp,
 * category tree, compiled dictionary) and tell the window what changed through optional Window
 * hooks, each called via Call or Changed so an empty hook is skipped. Paths are kept as stored
 * strings and resolved to files with case-insensitive lookup, falling back to the path as given
 * for files yet to be created. File errors are caught and shown in an error box rather than passed
 * on. ChangeLEnter must record the edit's text before ChangeLExit, which compares with it and
 * restores it. Advanced1Click runs the outside builder synchronously, polling the UI, then reloads
 * the tree.
 */
#include "mainwin/DictionaryCommands.h"

#include <unistd.h>

#include <optional>
#include <system_error>

#include "engine/CompiledDictionary.h"
#include "engine/DictionaryFiles.h"
#include "engine/UiHelpers.h"
#include "mainwin/DictionaryPageRules.h"
#include "platform/Cp1252.h"
#include "platform/PathLookup.h"
#include "platform/Process.h"
#include "platform/TextFile.h"

namespace lexi {

namespace dictcommands_impl {

namespace fs = std::filesystem;

// Separators are normalized before splitting, so folder and name come from the same form of the
// path.
fs::path FolderOf(std::string_view stored) { return fs::path(NormalizeSeparators(stored)).parent_path(); }

std::string NameOf(std::string_view stored) { return fs::path(NormalizeSeparators(stored)).filename().string(); }

// A path chosen in a file dialog as the options hold it.
std::string Stored(const fs::path& chosen) { return cp1252::FromUtf8(chosen.string()); }

// The error_code overload makes a failed check read as "not a file" instead of throwing.
bool IsFile(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

// A path the case-insensitive lookup does not find counts as missing; a found one is checked again
// on disk.
bool Exists(std::string_view stored) {
  std::error_code ec;
  auto found = FindPathNoCase(stored);
  return found && fs::exists(*found, ec);
}

}  // namespace dictcommands_impl

namespace fs = std::filesystem;

// The fallback names a file that does not exist yet, so a save can create it.
fs::path StoredPathFile(std::string_view storedPath) {
  if (auto found = FindDictionaryFile(storedPath)) return *found;
  return fs::path(NormalizeSeparators(storedPath));
}

DictionaryCommands::DictionaryCommands(MainSession& session, Window window)
    : s_(session), window_(std::move(window)) {}

// False when no ViewerPage hook is set.
bool DictionaryCommands::ViewerShows(int page) const { return window_.ViewerPage && window_.ViewerPage() == page; }

// ---- The exclusion list ----

bool DictionaryCommands::OpenExclusionFile(const std::string& path) {
  // Read into locals so the session changes only after both the read and the stamp succeed.
  std::vector<std::string> words;
  std::optional<FileStamp> stamp;
  try {
    // Both callers check Exists first, so the lookup is expected to find the file.
    const fs::path file = *FindPathNoCase(path);
    words = ReadExclusionFile(file);
    stamp = StampOf(file);
  } catch (const FileError& e) {
    // The list, its backup and the path stay as they were, so that no
    // later save writes the old words over the file that was chosen.
    ShowErrorBox(s_.Ui, e.what());
    return false;
  }
  s_.Options.ExclusionL = path;
  s_.ExclusionWords = std::move(words);
  // The words are the file's as read: a count reads them again only when
  // the file changes on disk.
  s_.ExclusionStamp = stamp;
  s_.ExclusionWordsModified = false;
  try {
    // A failed backup is reported but does not undo the open; the method still returns true.
    SaveExclusionBackup(path, s_.ExclusionWords);
  } catch (const FileError& e) {
    ShowErrorBox(s_.Ui, std::string("The backup of the exclusion list was not written, so its changes cannot be "
                                    "undone. ") + e.what());
  }
  Call(window_.ShowExclusionWords);
  if (ViewerShows(kExclusionListPage)) Call(window_.RefreshButtons);
  return true;
}

bool DictionaryCommands::SaveExclusionWords(const std::string& path, bool backup) {
  try {
    // CheckWritable runs before any write, so an unwritable file is reported with nothing written.
    const fs::path file = StoredPathFile(path);
    CheckWritable(file);
    WriteTextLines(file, s_.ExclusionWords);
    // The backup is written only after the main file; a backup failure returns false though the
    // main file was written.
    if (backup) SaveExclusionBackup(path, s_.ExclusionWords);
  } catch (const FileError& e) {
    ShowErrorBox(s_.Ui, e.what());
    return false;
  }
  return true;
}

void DictionaryCommands::EmptyExclusionList() {
  // Only the words in memory are cleared; the file changes only when saved.
  s_.ExclusionWords.clear();
  Call(window_.ShowExclusionWords);
}

void DictionaryCommands::OpenExclusionLClick() {
  auto chosen = ChooseFile(s_.DM.OpenDialog, "Exclusion list|*.EXC", "", s_.Options.ExclusionL, true);
  if (!chosen) return;
  const std::string path = dictcommands_impl::Stored(*chosen);
  // A name that does not exist yet only sets the option; the words in memory stay.
  if (dictcommands_impl::Exists(path)) {
    // A failed open returns before Changed, so the option change is not reported.
    if (!OpenExclusionFile(path)) return;
  } else {
    s_.Options.ExclusionL = path;
  }
  Changed(OptionControl::ExclusionL);
}

void DictionaryCommands::NewExlcusionClick() {
  auto chosen = ChooseFile(s_.DM.SaveDict, "Exclusion list (*.exc)|*.exc", "exc", s_.Options.ExclusionL, false);
  if (!chosen) return;
  // The extension is forced to ".exc" whatever the dialog returned.
  const std::string path = ReplaceExtension(dictcommands_impl::Stored(*chosen), ".exc");
  s_.Options.ExclusionL = path;
  // Kept words are saved without backup; otherwise the emptied list is saved and also written as
  // the backup, so an undo restores the empty list.
  if (AskYesNo(s_.Ui, std::string(kKeepExcludedWords))) {
    SaveExclusionWords(path, false);
  } else {
    EmptyExclusionList();
    SaveExclusionWords(path, true);
  }
  if (ViewerShows(kExclusionListPage)) Call(window_.RefreshButtons);
  Changed(OptionControl::ExclusionL);
}

std::optional<fs::path> DictionaryCommands::BackupToRestore(const std::string& stored, std::string_view extension,
                                                            std::string_view question) {
  const fs::path backup = DictionarySiblingFile(stored, extension);
  // An empty stored path counts as having no backup, whatever file sits beside it.
  if (stored.empty() || !dictcommands_impl::IsFile(backup)) {
    ShowInformation(s_.Ui, std::string(kBackupNotFound));
    return std::nullopt;
  }
  // Declining returns nothing silently, unlike a missing backup.
  if (!AskYesNo(s_.Ui, std::string(question))) return std::nullopt;
  return backup;
}

std::optional<fs::path> DictionaryCommands::ChooseFile(TFileDialog dialog, std::string filter,
                                                       std::string defaultExt, const std::string& current,
                                                       bool withName) {
  dialog.filter = std::move(filter);
  // An empty defaultExt leaves the dialog's own default extension.
  if (!defaultExt.empty()) dialog.defaultExt = std::move(defaultExt);
  return s_.DM.Execute(dialog, "", dictcommands_impl::FolderOf(current),
                       withName ? dictcommands_impl::NameOf(current) : std::string());
}

void DictionaryCommands::SpeedButton1Click() {
  const auto backup = BackupToRestore(s_.Options.ExclusionL, ".~XC", kUndoExclusionChanges);
  if (!backup) return;
  try {
    // Both the raw bytes and the parsed words are read first, so a backup that fails to parse
    // stops the restore before the file is replaced; the file gets the backup's exact bytes.
    std::string bytes = ReadFileBytes(*backup);
    std::vector<std::string> words = ReadExclusionFile(*backup);
    const fs::path file = StoredPathFile(s_.Options.ExclusionL);
    CheckWritable(file);
    WriteFileBytesAtomic(file, bytes);
    // The session's words change only after the file was written.
    s_.ExclusionWords = std::move(words);
  } catch (const FileError& e) {
    ShowErrorBox(s_.Ui, e.what());
    return;
  }
  Call(window_.ShowExclusionWords);
  if (ViewerShows(kExclusionListPage)) Call(window_.RefreshButtons);
}

void DictionaryCommands::ExclusionLExit(const std::string& text, bool modified) {
  if (!modified) return;
  const PathCheck check = CheckExclusionPath(text);
  if (!check.Valid) {
    ShowErrorBox(s_.Ui, std::string(kInvalidExclusionExtension));
    Call(window_.FocusExclusionL);
    return;
  }
  if (dictcommands_impl::Exists(check.Path)) {
    // A failed open skips Changed, but the page is still refreshed below.
    if (OpenExclusionFile(check.Path)) Changed(OptionControl::ExclusionL);
  } else if (AskYesNo(s_.Ui, std::string(kCreateExclusionList))) {
    s_.Options.ExclusionL = check.Path;
    // An empty word list skips the question; either way the new file is saved without backup.
    if (!s_.ExclusionWords.empty() && AskYesNo(s_.Ui, std::string(kKeepExcludedWords))) {
      SaveExclusionWords(check.Path, false);
    } else {
      EmptyExclusionList();
      SaveExclusionWords(check.Path, false);
    }
    if (ViewerShows(kExclusionListPage)) Call(window_.RefreshButtons);
    Changed(OptionControl::ExclusionL);
  } else {
    // Declining creation still keeps the new path as the option and returns focus to the edit.
    s_.Options.ExclusionL = check.Path;
    Changed(OptionControl::ExclusionL);
    Call(window_.FocusExclusionL);
  }
  // Reached by every branch except an invalid path.
  Call(window_.RefreshDictionaryPage);
}

// ---- The categorization dictionary ----

void DictionaryCommands::LoadDictionaryInformation() {
  s_.DictInfo.LoadDictInfo(s_.Options, s_.Ui);
  Call(window_.OptionsSet);
  Call(window_.LockComponents);
}

void DictionaryCommands::OpenDictionary(bool makeBackup) {
  // The load result only gates restoring the open folders; the information is read and ChangeL
  // reported even when loading failed.
  const bool loaded = LoadDictionaryTree(s_.Tree, s_.Options, makeBackup, s_.Ui, s_.State.Dictionary);
  LoadDictionaryInformation();
  if (loaded) s_.DictInfo.SetOpenFolders(s_.Tree);
  s_.CategoryChoiceReload = true;
  Changed(OptionControl::ChangeL);
}

void DictionaryCommands::EmptyDictionary() {
  s_.Tree.Clear();
  CompiledDictionary& d = s_.State.Dictionary;
  d.InclusionList.Clear();
  d.RuleList.clear();  // TForm1.ClearRuleList
  d.CategoryNames.Clear();
}

void DictionaryCommands::OpenInclusionLClick() {
  auto chosen = ChooseFile(s_.DM.OpenDialog, "Categorization list|*.CAT;*.SUB", "", s_.Options.ChangeL, true);
  if (!chosen) return;
  // This must run before ChangeL is replaced, so the information is saved for the old dictionary
  // with its tree.
  if (ViewerShows(kCategorizationPage) && s_.Options.AsShown == 1) s_.DictInfo.SaveDictInfo(true, s_.Options, &s_.Tree);
  s_.Options.ChangeL = dictcommands_impl::Stored(*chosen);
  s_.DM.NormsInitialDir = chosen->parent_path();
  if (ViewerShows(kCategorizationPage)) Call(window_.RefreshButtons);
  OpenDictionary(true);
}

void DictionaryCommands::NewInclusionClick() {
  auto chosen =
      ChooseFile(s_.DM.SaveDict, "Categorization dictionary (*.cat)|*.cat", "cat", s_.Options.ChangeL, false);
  if (!chosen) return;
  s_.Options.ChangeL = ReplaceExtension(dictcommands_impl::Stored(*chosen), ".cat");
  // Declining empties the tree and compiled lists before the save, so the new file starts empty.
  if (!AskYesNo(s_.Ui, std::string(kKeepKeywords))) EmptyDictionary();
  SaveTreeAndSetLevelLimit();
  if (ViewerShows(kCategorizationPage)) Call(window_.RefreshButtons);
  s_.CategoryChoiceReload = true;
  Changed(OptionControl::ChangeL);
}

bool DictionaryCommands::SaveTreeAndSetLevelLimit(std::string_view failureNote) {
  fs::path file;
  try {
    file = StoredPathFile(s_.Options.ChangeL);
    SaveCategoryTree(s_.Tree, file);
    s_.Tree.SetFileState(file, false, false);
  } catch (const FileError& e) {
    std::string text = e.what();
    // The note goes on its own line after the error text.
    if (!failureNote.empty()) text += "\r\n" + std::string(failureNote);
    ShowErrorBox(s_.Ui, text);
    return false;
  }
  // The file holds the tree now, so a failed read for the limit is no failed
  // save: the limit stays as it was.
  try {
    // Read back from disk so the limit follows what the saved file holds.
    ClampIncludeLevel(s_.Options, DictionaryLevelMax(ReadTextLines(file)));
  } catch (const FileError& e) {
    ShowErrorBox(s_.Ui, e.what());
  }
  Call(window_.ShowOptions);
  return true;
}

void DictionaryCommands::SpeedButton2Click() {
  const auto backup = BackupToRestore(s_.Options.ChangeL, ".~AT", kUndoDictionaryChanges);
  if (!backup) return;
  try {
    // A damaged backup is refused before it replaces anything.
    CategoryTree check;
    // A scratch tree takes the backup; any exception, not only FileError, stops the restore before
    // the file is overwritten.
    LoadCategoryTree(check, *backup);
    const fs::path file = StoredPathFile(s_.Options.ChangeL);
    CheckWritable(file);
    WriteFileBytesAtomic(file, ReadFileBytes(*backup));
  } catch (const std::exception& e) {
    ShowErrorBox(s_.Ui, e.what());
    return;
  }
  if (ViewerShows(kCategorizationPage)) Call(window_.RefreshButtons);
  // Reloads from the restored file with makeBackup false, unlike the load when a path is entered.
  LoadDictionaryTree(s_.Tree, s_.Options, false, s_.Ui, s_.State.Dictionary);
  s_.CategoryChoiceReload = true;
  Call(window_.OptionsSet);
  Call(window_.LockComponents);
}

void DictionaryCommands::ChangeLExit(const std::string& text) {
  // Text unchanged since ChangeLEnter does nothing.
  if (text == changeLOnEnter_) return;
  const std::string old = changeLOnEnter_;
  const PathCheck check = CheckDictionaryPath(text);
  if (!check.Valid) {
    ShowErrorBox(s_.Ui, std::string(kInvalidDictionaryExtension));
    Call(window_.FocusChangeL);
    return;
  }
  if (dictcommands_impl::Exists(check.Path)) {
    s_.Options.ChangeL = check.Path;
    LoadDictionaryTree(s_.Tree, s_.Options, true, s_.Ui, s_.State.Dictionary);
    if (ViewerShows(kCategorizationPage)) Call(window_.RefreshButtons);
  } else if (AskYesNo(s_.Ui, std::string(kCreateDictionary))) {
    s_.Options.ChangeL = check.Path;
    s_.CategoryChoiceReload = true;
    const bool keep = !s_.Tree.Empty() && AskYesNo(s_.Ui, std::string(kKeepKeywords));
    if (!keep) EmptyDictionary();
    SaveTreeAndSetLevelLimit();
    if (ViewerShows(kCategorizationPage)) Call(window_.RefreshButtons);
  } else {
    // Declining restores the path from entry and returns without reading the dictionary
    // information or reporting a change.
    s_.Options.ChangeL = old;
    Call(window_.ShowOptions);
    Call(window_.FocusChangeL);
    return;
  }
  // Recorded so a second exit with the same text does nothing.
  changeLOnEnter_ = s_.Options.ChangeL;
  LoadDictionaryInformation();
  Changed(OptionControl::ChangeL);
}

// ---- The dictionary-building program ----

std::optional<fs::path> DictionaryCommands::DictionaryBuilder() const {
  const fs::path& folder = s_.Settings.ProgramFolder;
  // The bare name is tried, then with ".exe"; only a regular file is accepted.
  auto program = FindPathNoCase(folder, kDictionaryBuilder);
  if (!program || !dictcommands_impl::IsFile(*program))
    program = FindPathNoCase(folder, std::string(kDictionaryBuilder) + ".exe");
  if (!program || !dictcommands_impl::IsFile(*program)) return std::nullopt;
  return program;
}

std::string DictionaryCommands::AdvancedUnavailableReason() const {
  const std::string folder = cp1252::FromUtf8(s_.Settings.ProgramFolder.string());
  const std::optional<fs::path> program = DictionaryBuilder();
  if (!program)
    return "The dictionary-building program " + std::string(kDictionaryBuilder) + " is not installed in the folder " +
           folder + ".";
  // POSIX access with X_OK tests whether the current user may execute the found file.
  if (::access(program->c_str(), X_OK) != 0)
    return "The dictionary-building program " + cp1252::FromUtf8(program->string()) + " is not executable.";
  auto database = FindPathNoCase(s_.Settings.ProgramFolder, kLexicalDatabase);
  if (!database || !dictcommands_impl::IsFile(*database))
    return "The lexical database " + std::string(kLexicalDatabase) + " is not in the folder " + folder + ".";
  // Empty means "&Advanced..." can run.
  return {};
}

void DictionaryCommands::Advanced1Click() {
  const fs::path& folder = s_.Settings.ProgramFolder;
  const std::optional<fs::path> program = DictionaryBuilder();
  if (!program) {
    ShowErrorBox(s_.Ui, "The dictionary-building program " + std::string(kDictionaryBuilder) +
                            " was not found in the folder " + cp1252::FromUtf8(folder.string()) + ".");
    return;
  }
  const fs::path dictionary = StoredPathFile(s_.Options.ChangeL);
  ProcessRequest request;
  request.program = *program;
  // The dictionary file is the program's single argument; the temp folder is passed under three
  // environment names.
  request.arguments = {dictionary.string()};
  request.workingFolder = folder;
  const std::string temp = s_.Settings.TempFolder.string();
  request.environment = {{"TMPDIR", temp}, {"TEMP", temp}, {"TMP", temp}};
  const PassRun pass(s_.Ui, kDictionaryBuilderPass);
  // When the pass object tests false, the program is not started.
  if (!pass) return;
  ShowStopButton(s_.Ui);
  // The callback keeps the window processing events during the wait and hands it the stop button's
  // state.
  const ProcessResult result = RunProgramAndWait(request, [this] {
    s_.Ui.ProcessEvents();
    return StopRequested(s_.Ui);
  });
  HideStopButton(s_.Ui);
  // Only a failed start is reported; any other outcome goes on to reload the tree.
  if (result.outcome == ProcessResult::Outcome::StartFailed) {
    ShowErrorBox(s_.Ui, "The dictionary-building program " + cp1252::FromUtf8(program->string()) +
                            " could not be started: " + result.error);
    return;
  }
  try {
    // A load error is shown; the tree is left as LoadCategoryTree left it.
    LoadCategoryTree(s_.Tree, dictionary);
  } catch (const std::exception& e) {
    ShowErrorBox(s_.Ui, e.what());
  }
}

// Saves the dictionary information with false as its first argument and the current tree.
void DictionaryCommands::TempButtonClick() { s_.DictInfo.SaveDictInfo(false, s_.Options, &s_.Tree); }

}  // namespace lexi
