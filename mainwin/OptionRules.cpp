/*
 * Holds the table of option controls and the rules that run when they change. kControls is indexed
 * by the enum's value, which two static_asserts check at build time, so InfoOf is a plain lookup.
 * FindOptionFiles gathers which files exist. OptionChanged does one control's handler work,
 * AfterOptionsSet does the same work for options set all at once, and ViewStateOf derives the
 * controls' states from the result. ApplyCountChanges turns a count's ticks and unticks into
 * option values.
 */
#include "mainwin/OptionRules.h"

#include <array>
#include <stdexcept>

#include "engine/OptionsFiles.h"
#include "platform/PathLookup.h"

namespace lexi {

namespace optionrules_impl {

using C = OptionControl;

// name, sets the recount flag, runs the common handler
constexpr std::array kControls{
    OptionControlInfo{C::ExclusionL, "ExclusionL", true, true},
    OptionControlInfo{C::ChangeL, "ChangeL", true, true},
    OptionControlInfo{C::ExclusionActive, "ExclusionActive", true, true},
    OptionControlInfo{C::SubstitutionActive, "SubstitutionActive", true, false},
    OptionControlInfo{C::IncludeLevel, "IncludeLevel", true, false},
    OptionControlInfo{C::AsShown, "AsShown", true, false},
    OptionControlInfo{C::Collapse, "Collapse", true, true},
    OptionControlInfo{C::CatOnly, "CatOnly", true, true},
    OptionControlInfo{C::StemmingActive, "StemmingActive", true, true},
    OptionControlInfo{C::StemmingList, "StemmingList", true, true},
    OptionControlInfo{C::isMonitorCB, "isMonitorCB", false, false},
    OptionControlInfo{C::PreprocessingActive, "PreprocessingActive", true, true},
    OptionControlInfo{C::PreprocessingList, "PreprocessingList", true, true},
    OptionControlInfo{C::DragDrop, "DragDrop", false, false},
    OptionControlInfo{C::CanSelect, "CanSelect", true, true},
    OptionControlInfo{C::Overlap, "Overlap", true, true},
    OptionControlInfo{C::ViewDef, "ViewDef", false, false},
    OptionControlInfo{C::TreeExpand, "TreeExpand", true, false},
    OptionControlInfo{C::TreeCheck, "TreeCheck", true, true},
    OptionControlInfo{C::ForceInclude, "ForceInclude", true, true},
    OptionControlInfo{C::MinStatF, "MinStatF", true, true},
    OptionControlInfo{C::MinStatR, "MinStatR", true, true},
    OptionControlInfo{C::MinStat, "MinStat", true, true},
    OptionControlInfo{C::ForceExclude, "ForceExclude", true, true},
    OptionControlInfo{C::MinStatF2, "MinStatF2", true, true},
    OptionControlInfo{C::MinStatR2, "MinStatR2", true, true},
    OptionControlInfo{C::MinStat2, "MinStat2", true, true},
    OptionControlInfo{C::ExcludeCName, "ExcludeCName", true, true},
    OptionControlInfo{C::ForceExclude2, "ForceExclude2", true, true},
    OptionControlInfo{C::MaxPct, "MaxPct", true, true},
    OptionControlInfo{C::LeaveZero, "LeaveZero", false, false},
    OptionControlInfo{C::InBraces, "InBraces", true, true},
    OptionControlInfo{C::InBracket, "InBracket", true, true},
    OptionControlInfo{C::IgnoreBracket, "IgnoreBracket", true, true},
    OptionControlInfo{C::SampleOnly, "SampleOnly", true, true},
    OptionControlInfo{C::SkipSize, "SkipSize", true, true},
    OptionControlInfo{C::ProcessNumeric, "ProcessNumeric", true, true},
    OptionControlInfo{C::ValidChar2, "ValidChar2", true, false},
    OptionControlInfo{C::CaseSensitive, "CaseSensitive", true, true},
    OptionControlInfo{C::CrossInfo, "CrossInfo", true, false},
    OptionControlInfo{C::UncodedInfo, "UncodedInfo", true, false},
    OptionControlInfo{C::WorkInMemory, "WorkInMemory", true, true},
    OptionControlInfo{C::WorkOnDisk, "WorkOnDisk", true, true},
    OptionControlInfo{C::IncludeMissing, "IncludeMissing", true, false},
    OptionControlInfo{C::WeightVarList, "WeightVarList", true, false},
    OptionControlInfo{C::ConfirmAdd, "ConfirmAdd", false, false},
    OptionControlInfo{C::IgnoreNumbers, "IgnoreNumbers", false, false},
    OptionControlInfo{C::IgnoreUppercase, "IgnoreUppercase", false, false},
    OptionControlInfo{C::NoThesaurus, "NoThesaurus", false, false},
    OptionControlInfo{C::DictionaryList, "DictionaryList", false, false},
    OptionControlInfo{C::NoteFields, "NoteFields", false, false},
    OptionControlInfo{C::PctDecimals, "PctDecimals", false, false},
    OptionControlInfo{C::FreqDecimals, "FreqDecimals", false, false},
    OptionControlInfo{C::ParagraphMarks, "ParagraphMarks", false, false},
    OptionControlInfo{C::ViewText, "ViewText", false, false},
    OptionControlInfo{C::CheckBox1, "CheckBox1", false, false},
};

// Checks at build time that each entry sits at the index of its enum value, which is what lets
// InfoOf index the table directly. An entry added out of order or left out stops the build.
constexpr bool InEnumOrder() {
  for (size_t i = 0; i < kControls.size(); ++i)
    if (static_cast<size_t>(kControls[i].Control) != i) return false;
  return true;
}
static_assert(InEnumOrder(), "the control table follows the enum");
// Together with the order check, a last entry of CheckBox1 means every enum value up to CheckBox1
// has its entry, as long as CheckBox1 stays the enum's last value.
static_assert(kControls.back().Control == C::CheckBox1, "every control is in the table");

// An empty stored path counts as missing without a lookup. The path is found with letter case
// ignored; a folder of that name does not count, and a filesystem error reads as missing.
bool FileExists(const std::string& stored) {
  if (stored.empty()) return false;
  const auto found = FindPathNoCase(stored);
  std::error_code ec;
  return found && std::filesystem::is_regular_file(*found, ec);
}

}  // namespace optionrules_impl

std::span<const OptionControlInfo> OptionControls() { return optionrules_impl::kControls; }

// A value outside the table, such as an integer cast past CheckBox1, throws instead of reading
// past the end.
const OptionControlInfo& InfoOf(OptionControl control) {
  const auto i = static_cast<size_t>(control);
  if (i >= optionrules_impl::kControls.size()) throw std::out_of_range("unknown option control");
  return optionrules_impl::kControls[i];
}

OptionFiles FindOptionFiles(const AnalysisOptions& options, const std::filesystem::path& tempFolder) {
  OptionFiles files;
  files.ExclusionFileExists = optionrules_impl::FileExists(options.ExclusionL);
  files.DictionaryFileExists = optionrules_impl::FileExists(options.ChangeL);
  std::error_code ec;
  // The lemma monitor file is looked up by name in the temporary folder, with letter case ignored.
  const auto lemma = FindPathNoCase(tempFolder, "Lemm.tmp");
  files.LemmaMonitorExists = lemma && std::filesystem::is_regular_file(*lemma, ec);
  return files;
}

// The control's own work comes first, then the common handler. Ticking InBracket while
// IgnoreBracket is ticked unticks IgnoreBracket; because InBracket is a common control, this also
// unticks ExclusionActive when the exclusion file is missing, and the call returns true.
bool OptionChanged(OptionControl control, AnalysisOptions& options, const OptionFiles& files) {
  using C = OptionControl;
  switch (control) {
    case C::InBracket:
      // Only the box just ticked stays: when both are ticked after InBracket's change,
      // IgnoreBracket goes.
      if (options.InBracket && options.IgnoreBracket) options.IgnoreBracket = false;
      break;
    case C::IgnoreBracket:
      if (options.InBracket && options.IgnoreBracket) options.InBracket = false;
      break;
    case C::SubstitutionActive:
      // Ticking categorization without its dictionary file is undone at once.
      if (!files.DictionaryFileExists) options.SubstitutionActive = false;
      break;
    case C::TreeExpand:
      // A tree expansion returns early and skips the common handler; it marks a recount only under
      // "As shown" (AsShown 1).
      return options.AsShown == 1;
    default:
      break;
  }
  const OptionControlInfo& info = InfoOf(control);
  // ExclusionActive is checked on every common change, not only on its own box, so a deleted
  // exclusion file unticks it at the next such change.
  if (info.Common && !files.ExclusionFileExists) options.ExclusionActive = false;
  return info.SetsRecount;
}

void AfterOptionsSet(AnalysisOptions& options, const OptionFiles& files) {
  // The options file sets "InBracket" before "Ignore Brackets": the second
  // box's handler unticks the first.
  if (options.InBracket && options.IgnoreBracket) options.InBracket = false;
  // These checks run whatever option was loaded, because no handler ran while the controls were
  // set with their signals blocked.
  if (!files.DictionaryFileExists) options.SubstitutionActive = false;
  if (!files.ExclusionFileExists) options.ExclusionActive = false;
  // With no routine installed the box is unticked and disabled, so a count
  // never asks for a routine that is not there.
  if (!files.PreprocessingRoutineInstalled) options.PreprocessingActive = false;
  // The level is held to its range last, after the unticks.
  ClampIncludeLevel(options, options.IncludeLevelMax);
}

OptionViewState ViewStateOf(const AnalysisOptions& options, const OptionFiles& files) {
  OptionViewState v;
  v.ExclusionPathRed = !files.ExclusionFileExists;
  v.ForceIncludeGreyed = !options.SubstitutionActive;
  v.LevelBoxVisible = options.SubstitutionActive;
  // The level number shows only for the "Up to level" type (AsShown 0).
  v.IncludeLevelVisible = options.SubstitutionActive && options.AsShown == 0;
  // "Use full path as category name" needs categories below the first
  // level; "Categories only" goes with it, for "Up to level" only.
  v.CollapseVisible = options.SubstitutionActive && options.IncludeLevel > 1;
  v.CatOnlyVisible = v.CollapseVisible && options.AsShown == 0;
  v.LeaveZeroEnabled = !options.ForceExclude;
  v.EditStemmingVisible = options.isMonitorCB;
  v.EditStemmingEnabled = files.LemmaMonitorExists;
  // CrossInfo turns crosstabs off, so the Crosstab page and the dendrogram button are enabled only
  // while it is unticked.
  v.CrosstabPageEnabled = !options.CrossInfo;
  v.TreeButtonEnabled = !options.CrossInfo;
  v.KwicTextVisible = options.ViewText;
  // The phrase options follow their dictionaries: ending with a stop word needs exclusion to be
  // active, and removal in categories needs categorization.
  v.RemoveEndWithStopEnabled = options.ExclusionActive;
  v.RemoveInCatEnabled = options.SubstitutionActive;
  return v;
}

// A key is refused only for a space and the 52 ASCII letters; digits, punctuation and bytes above
// 127 pass. For example, 'x' is refused and '-' is kept.
bool AcceptValidCharKey(char c) {
  return !(c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

// Each flag changes one option only when it is set; a clear flag leaves the option as it was.
// CheckOverlap is the only flag that ticks an option; the others untick.
void ApplyCountChanges(const CountOptionChanges& changes, AnalysisOptions& options) {
  if (changes.UncheckSubstitutionActive) options.SubstitutionActive = false;
  if (changes.UncheckExclusionActive) options.ExclusionActive = false;
  if (changes.UncheckStemmingActive) options.StemmingActive = false;
  if (changes.UncheckPreprocessing) options.PreprocessingActive = false;
  if (changes.CheckOverlap) options.Overlap = true;
}

}  // namespace lexi
