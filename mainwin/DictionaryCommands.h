#pragma once
// The file commands of the dictionary page without the window: choosing,
// creating and restoring the exclusion list and the categorization
// dictionary, the checks made when a path edit is left, the level limit
// that follows the dictionary's depth, and the outside dictionary-building
// program. They act on the session's options, exclusion list and category
// tree; what the window shows is refreshed through the hooks.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "mainwin/MainSession.h"
#include "mainwin/OptionRules.h"

namespace lexi {

inline constexpr std::string_view kBackupNotFound = "Backup file not found!";
inline constexpr std::string_view kKeepExcludedWords = "Do you want to keep the current excluded words?";
inline constexpr std::string_view kKeepKeywords = "Do you want to keep the current keywords?";
inline constexpr std::string_view kCreateExclusionList = "Do you want to create a new exclusion list?";
inline constexpr std::string_view kCreateDictionary = "Do you want to create a new categorization dictionary?";
inline constexpr std::string_view kUndoExclusionChanges =
    "Are you sure you want to cancel all changes to the exclusion list?";
inline constexpr std::string_view kUndoDictionaryChanges =
    "Are you sure you want to cancel all changes to the categorization dictionary?";
// The outside program that builds a dictionary, in the program folder.
inline constexpr std::string_view kDictionaryBuilder = "Glossmill";
// The lexical database "&Advanced..." needs, under the program folder.
inline constexpr std::string_view kLexicalDatabase = "proof/diru16.wwd";

class DictionaryCommands {
 public:
  // What the commands ask of the window. Hooks left empty do nothing.
  struct Window {
    // The page `DictNotebook` shows (kExclusionListPage, kCategorizationPage).
    std::function<int()> ViewerPage;
    // The viewer's buttons for the page shown (`DictNotebookPageChanged`).
    std::function<void()> RefreshButtons;
    // `EListBox` shows the session's exclusion words again.
    std::function<void()> ShowExclusionWords;
    // A path set by a command: the same work as the control's own change.
    std::function<void(OptionControl)> ControlChanged;
    // Options set in one go (after the dictionary information was read).
    std::function<void()> OptionsSet;
    // The controls show the options again (the level box after its limit
    // changed).
    std::function<void()> ShowOptions;
    // `TDictInfo.LockComponents`.
    std::function<void()> LockComponents;
    std::function<void()> FocusExclusionL;
    std::function<void()> FocusChangeL;
    // `TForm1.NotebookPageChanged` with page 0.
    std::function<void()> RefreshDictionaryPage;
  };

  DictionaryCommands(MainSession& session, Window window);

  void OpenExclusionLClick();
  void OpenInclusionLClick();
  void NewExlcusionClick();
  void NewInclusionClick();
  // Undo all changes to the exclusion list / the categorization dictionary.
  void SpeedButton1Click();
  void SpeedButton2Click();
  // Leaving `ExclusionL` with the text it shows (only when it was modified).
  void ExclusionLExit(const std::string& text, bool modified);
  // `ChangeL` got the focus with this text (`ChangeLEnter`).
  void ChangeLEnter(const std::string& text) { changeLOnEnter_ = text; }
  // Leaving `ChangeL` with the text it shows.
  void ChangeLExit(const std::string& text);
  // Saves the tree to the file named in `ChangeL`, reads it back and sets
  // the level box's maximum to 1 + its deepest TAB count (at least 1),
  // lowering the level when above. False when the file was not written,
  // after an error ending with `failureNote` (on a line of its own); a
  // failed read-back is reported on its own and the save stands.
  bool SaveTreeAndSetLevelLimit(std::string_view failureNote = {});
  // Why "&Advanced..." cannot run (the dictionary-building program is
  // missing or not executable, or the lexical database is missing); empty
  // when it can.
  std::string AdvancedUnavailableReason() const;
  bool AdvancedAvailable() const { return AdvancedUnavailableReason().empty(); }
  // Runs the dictionary-building program on the dictionary and reloads the
  // tree when it ran. A program that is missing or cannot start is
  // reported and nothing is reloaded.
  void Advanced1Click();
  // The hidden command that saves the dictionary information.
  void TempButtonClick();

  // The dictionary information of `ChangeL` read, its options applied and
  // the locks shown.
  void LoadDictionaryInformation();

 private:
  bool ViewerShows(int page) const;
  // The dictionary-building program's file in the program folder.
  std::optional<std::filesystem::path> DictionaryBuilder() const;
  void Call(const std::function<void()>& f) const {
    if (f) f();
  }
  void Changed(OptionControl control) const {
    if (window_.ControlChanged) window_.ControlChanged(control);
  }
  // Loads an existing exclusion file named by `path` with its ".~XC"
  // backup; an unreadable one is reported and nothing changes.
  bool OpenExclusionFile(const std::string& path);
  // Saves the words under `path`, and as its backup when wanted.
  bool SaveExclusionWords(const std::string& path, bool backup);
  void EmptyExclusionList();
  // Opens the dictionary named in `ChangeL`, its information and its open
  // folders.
  void OpenDictionary(bool makeBackup);
  // Empties the tree and the compiled inclusion lists.
  void EmptyDictionary();
  // The backup beside the stored path when it exists and the user confirms
  // the undo; "Backup file not found!" otherwise.
  std::optional<std::filesystem::path> BackupToRestore(const std::string& stored, std::string_view extension,
                                                       std::string_view question);
  // A file dialog of the data module with its filter set, starting in the
  // folder of `current` (and with its name).
  std::optional<std::filesystem::path> ChooseFile(TFileDialog dialog, std::string filter, std::string defaultExt,
                                                  const std::string& current, bool withName);

  MainSession& s_;
  Window window_;
  std::string changeLOnEnter_;
};

// The file a stored path names: the existing one, found regardless of
// letter case, else the path as given (for a file to be created).
std::filesystem::path StoredPathFile(std::string_view storedPath);

}  // namespace lexi
