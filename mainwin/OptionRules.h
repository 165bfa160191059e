#pragma once
// The main window's option controls without the window: which controls
// exist, which of their changes call for a new word count, the work each
// control's change handler does on the options, and the visible, enabled
// and red states that follow from the options.
//
// The window binds every control to its AnalysisOptions member. When the
// user changes a control, the window writes the new value into the options
// and calls OptionChanged, then shows the options and ViewStateOf again.
// When the options are set in one go (after LoadOptions, after a count
// returned its changes), the controls are set with their signals blocked,
// so no recount is marked, and AfterOptionsSet does in one pass the work
// the handlers would have done had each control been set by hand.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/AnalysisOptions.h"
#include "engine/WordCount.h"

namespace lexi {

// Every option control of the main window's pages, by its name.
enum class OptionControl {
  // Dictionaries page
  ExclusionL,
  ChangeL,
  ExclusionActive,
  SubstitutionActive,
  IncludeLevel,
  AsShown,
  Collapse,
  CatOnly,
  StemmingActive,
  StemmingList,
  isMonitorCB,
  PreprocessingActive,
  PreprocessingList,
  DragDrop,
  CanSelect,
  Overlap,
  ViewDef,
  // Expanding or collapsing an item of the category tree.
  TreeExpand,
  // A check box of the category tree.
  TreeCheck,
  // Options page, "Analysis"
  ForceInclude,
  MinStatF,
  MinStatR,
  MinStat,
  ForceExclude,
  MinStatF2,
  MinStatR2,
  MinStat2,
  ExcludeCName,
  ForceExclude2,
  MaxPct,
  LeaveZero,
  InBraces,
  InBracket,
  IgnoreBracket,
  SampleOnly,
  SkipSize,
  ProcessNumeric,
  ValidChar2,
  CaseSensitive,
  CrossInfo,
  UncodedInfo,
  WorkInMemory,
  WorkOnDisk,
  IncludeMissing,
  WeightVarList,
  // Options page, "Speller/Thesaurus"
  ConfirmAdd,
  IgnoreNumbers,
  IgnoreUppercase,
  NoThesaurus,
  DictionaryList,
  // Options page, "Others"
  NoteFields,
  PctDecimals,
  FreqDecimals,
  ParagraphMarks,
  ViewText,
  CheckBox1,  // "Floating KWIC"
};

struct OptionControlInfo {
  OptionControl Control;
  std::string_view Name;
  // A change sets `RecountNeeded` and enables "Recount" (expanding or
  // collapsing a tree item only while the level type is "As shown").
  bool SetsRecount;
  // The change runs the common handler of the option controls (after the
  // control's own work): the exclusion file's check, then the recount.
  bool Common;
};

// Every control, in the order of the enum.
std::span<const OptionControlInfo> OptionControls();
const OptionControlInfo& InfoOf(OptionControl control);
inline bool SetsRecount(OptionControl control) { return InfoOf(control).SetsRecount; }

// What the rules read besides the options: whether the named files exist.
struct OptionFiles {
  bool ExclusionFileExists = false;   // the file of `ExclusionL`
  bool DictionaryFileExists = false;  // the file of `ChangeL`
  bool LemmaMonitorExists = false;    // "Lemm.tmp" in the temporary folder
  // A preprocessing routine (".exp" of "Proof") is installed: the window's
  // routine list is not empty.
  bool PreprocessingRoutineInstalled = true;
};
// Looks the files up (letter case ignored, "\" read as "/").
OptionFiles FindOptionFiles(const AnalysisOptions& options, const std::filesystem::path& tempFolder);

// The work of a control's change handler on the options, after the window
// wrote the control's new value into them:
// - `InBracket` and `IgnoreBracket` exclude each other: the one just ticked
//   unticks the other;
// - `SubstitutionActive` is unticked when its dictionary file is missing;
// - the common handler of the controls that mark a recount unticks
//   `ExclusionActive` when the exclusion file is missing.
// Returns whether the change sets `RecountNeeded`.
bool OptionChanged(OptionControl control, AnalysisOptions& options, const OptionFiles& files);

// The same work for options set in one go (a load, a count's changes), as
// if each control had been set by hand in the order the options file is
// read: of two ticked bracket boxes "Don't process text within brackets"
// stays; categorization and exclusion are unticked when their files are
// missing. The level is held to its range.
void AfterOptionsSet(AnalysisOptions& options, const OptionFiles& files);

// The states of the controls that follow from the options.
struct OptionViewState {
  // `ExclusionL` shows its path in red: the exclusion file is missing.
  bool ExclusionPathRed = false;
  // "Add words with:" shows its own value while categorization is active,
  // the greyed third state otherwise.
  bool ForceIncludeGreyed = false;
  // The level type box (`AsShown`) and its label "Level:".
  bool LevelBoxVisible = false;
  bool IncludeLevelVisible = false;
  bool CollapseVisible = false;
  bool CatOnlyVisible = false;
  // "Leave categories equal to zero" only while "Remove items with:" is
  // unchecked.
  bool LeaveZeroEnabled = true;
  // "Review" of the lemma monitor: visible while "Monitor substitutions" is
  // ticked, enabled when "Lemm.tmp" exists.
  bool EditStemmingVisible = false;
  bool EditStemmingEnabled = false;
  // The Crosstab page and the dendrogram button, while crosstabs are not
  // disabled for speed.
  bool CrosstabPageEnabled = true;
  bool TreeButtonEnabled = true;
  // The text view under the key-word-in-context list.
  bool KwicTextVisible = true;
  // Feature extraction: the phrase options that need their dictionary.
  bool RemoveEndWithStopEnabled = true;
  bool RemoveInCatEnabled = true;

  bool operator==(const OptionViewState&) const = default;
};
OptionViewState ViewStateOf(const AnalysisOptions& options, const OptionFiles& files);

// A key typed into "&Valid characters:" is kept unless it is a space or a
// letter A to Z or a to z (every typed key still marks a recount).
bool AcceptValidCharKey(char c);

// The option changes a word count hands back to the window, and what else
// the window applies after it: the count's own result.
using CountOptionChanges = WordCountResult;

// Applies them to the options (then the window runs AfterOptionsSet and
// shows the options, without marking a recount).
void ApplyCountChanges(const CountOptionChanges& changes, AnalysisOptions& options);

}  // namespace lexi
