/*
 * Checks the option dialog's rules as plain functions over AnalysisOptions and OptionFiles.
 * OptionChanged applies a control's handler to the options and reports whether "Recount" must be
 * set. ViewStateOf derives which controls are shown, enabled, greyed or red. AfterOptionsSet and
 * ApplyCountChanges reconcile options that were set in code rather than by hand, and
 * FindOptionFiles looks up the list files on disk. OptionFiles only records whether the exclusion
 * list, the dictionary and the lemma monitor exist, so most tests build it directly instead of
 * writing files.
 */
#include "mainwin/OptionRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

using C = OptionControl;

// The controls whose change leaves "Recount" alone.
const std::set<C> kNoRecount = {C::LeaveZero,      C::isMonitorCB,    C::PctDecimals, C::FreqDecimals,
                                C::ViewText,       C::ParagraphMarks, C::CheckBox1,   C::ConfirmAdd,
                                C::IgnoreNumbers,  C::IgnoreUppercase, C::NoThesaurus, C::DictionaryList,
                                C::NoteFields,     C::DragDrop,       C::ViewDef};

// Walks every control from OptionControls(), and each control outside kNoRecount must report a
// recount. TreeExpand is then checked again with AsShown at its default, where an expansion does
// not ask for a recount.
TEST(OptionRules, RecountFlagOfEveryControl) {
  OptionFiles files{.ExclusionFileExists = true, .DictionaryFileExists = true};
  for (const OptionControlInfo& info : OptionControls()) {
    SCOPED_TRACE(std::string(info.Name));
    AnalysisOptions options;
    options.AsShown = 1;  // a tree item's expansion counts only for "As shown"
    EXPECT_EQ(OptionChanged(info.Control, options, files), !kNoRecount.contains(info.Control));
  }
  AnalysisOptions upToLevel;
  EXPECT_FALSE(OptionChanged(C::TreeExpand, upToLevel, files));
}

TEST(OptionRules, HandlersWorkOnTheOptions) {
  const OptionFiles present{.ExclusionFileExists = true, .DictionaryFileExists = true};
  const OptionFiles missing{};

  // The bracket boxes exclude each other: the one just ticked stays.
  AnalysisOptions o;
  // Both boxes are set at once to start from the state the rule forbids; each handler call then
  // clears the other box.
  o.InBracket = o.IgnoreBracket = true;
  OptionChanged(C::InBracket, o, present);
  EXPECT_TRUE(o.InBracket);
  EXPECT_FALSE(o.IgnoreBracket);
  o.IgnoreBracket = true;
  OptionChanged(C::IgnoreBracket, o, present);
  EXPECT_FALSE(o.InBracket);
  EXPECT_TRUE(o.IgnoreBracket);

  // Categorization cannot be ticked without its file; the exclusion box is
  // unticked by the common handler only.
  AnalysisOptions s;
  // With the dictionary missing, ticking categorization still reports a recount, but the box is
  // unticked again.
  EXPECT_TRUE(OptionChanged(C::SubstitutionActive, s, missing));
  EXPECT_FALSE(s.SubstitutionActive);
  EXPECT_TRUE(s.ExclusionActive);  // not a common-handler control
  // MinStat goes through the common handler, which unticks exclusion because the exclusion list is
  // missing too.
  EXPECT_TRUE(OptionChanged(C::MinStat, s, missing));
  EXPECT_FALSE(s.ExclusionActive);

  AnalysisOptions p;
  // Default options start with both categorization and exclusion on, and with both files present
  // the handler keeps both of them.
  EXPECT_TRUE(OptionChanged(C::ExclusionActive, p, present));
  EXPECT_TRUE(p.ExclusionActive);
  EXPECT_TRUE(p.SubstitutionActive);
}

// One row per layout: categorize, level and asShown are the inputs, and the remaining fields are
// the expected visibility flags.
struct ViewCase {
  const char* name;
  bool categorize;
  int level;
  int asShown;
  bool levelBox, includeLevel, collapse, catOnly, forceIncludeGreyed;
};

TEST(OptionRules, LevelChainVisibility) {
  // Together the rows show a chain. The level box needs categorization, the IncludeLevel field
  // hides when AsShown is 1, Collapse appears from level 2, and CatOnly needs level 2 with AsShown
  // at 0.
  const ViewCase cases[] = {
      {"categorization off", false, 3, 0, false, false, false, false, true},
      {"level 1", true, 1, 0, true, true, false, false, false},
      {"level 2 up to level", true, 2, 0, true, true, true, true, false},
      {"level 2 as shown", true, 2, 1, true, false, true, false, false},
      {"level 1 as shown", true, 1, 1, true, false, false, false, false},
  };
  const OptionFiles files{.ExclusionFileExists = true, .DictionaryFileExists = true};
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisOptions o;
    o.SubstitutionActive = c.categorize;
    o.IncludeLevel = c.level;
    o.AsShown = c.asShown;
    const OptionViewState v = ViewStateOf(o, files);
    EXPECT_EQ(v.LevelBoxVisible, c.levelBox);
    EXPECT_EQ(v.IncludeLevelVisible, c.includeLevel);
    EXPECT_EQ(v.CollapseVisible, c.collapse);
    EXPECT_EQ(v.CatOnlyVisible, c.catOnly);
    EXPECT_EQ(v.ForceIncludeGreyed, c.forceIncludeGreyed);
    // In each row, RemoveInCat is enabled exactly when categorization is on.
    EXPECT_EQ(v.RemoveInCatEnabled, c.categorize);
  }
}

TEST(OptionRules, OtherViewStates) {
  AnalysisOptions o;
  o.ForceExclude = true;
  o.CrossInfo = true;
  o.isMonitorCB = true;
  o.ViewText = false;
  o.ExclusionActive = false;
  // No files are found here, so the exclusion path is red even though exclusion itself is off.
  OptionViewState v = ViewStateOf(o, OptionFiles{.LemmaMonitorExists = false});
  EXPECT_TRUE(v.ExclusionPathRed);
  EXPECT_FALSE(v.LeaveZeroEnabled);
  EXPECT_FALSE(v.CrosstabPageEnabled);
  EXPECT_FALSE(v.TreeButtonEnabled);
  EXPECT_TRUE(v.EditStemmingVisible);
  EXPECT_FALSE(v.EditStemmingEnabled);
  EXPECT_FALSE(v.KwicTextVisible);
  EXPECT_FALSE(v.RemoveEndWithStopEnabled);

  v = ViewStateOf(AnalysisOptions{}, OptionFiles{.ExclusionFileExists = true, .LemmaMonitorExists = true});
  EXPECT_FALSE(v.ExclusionPathRed);
  EXPECT_TRUE(v.LeaveZeroEnabled);
  EXPECT_TRUE(v.CrosstabPageEnabled);
  EXPECT_FALSE(v.EditStemmingVisible);
}

// AfterOptionsSet gives the same results as ticking by hand. The bracket conflict resolves to
// IgnoreBracket, both lists are unticked because no files exist, and IncludeLevel 9 is clamped to
// IncludeLevelMax 4.
TEST(OptionRules, AfterOptionsSetAsIfSetByHand) {
  AnalysisOptions o;
  o.InBracket = o.IgnoreBracket = true;
  o.IncludeLevel = 9;
  o.IncludeLevelMax = 4;
  AfterOptionsSet(o, OptionFiles{});
  EXPECT_FALSE(o.InBracket);
  EXPECT_TRUE(o.IgnoreBracket);
  EXPECT_FALSE(o.SubstitutionActive);
  EXPECT_FALSE(o.ExclusionActive);
  EXPECT_EQ(o.IncludeLevel, 4);

  AnalysisOptions kept;
  AfterOptionsSet(kept, OptionFiles{.ExclusionFileExists = true, .DictionaryFileExists = true});
  // With both files present, default options come back unchanged.
  EXPECT_EQ(kept, AnalysisOptions{});

  // Only the flagged changes are applied: stemming and preprocessing are cleared and Overlap is
  // set, while categorization and exclusion keep their default true.
  CountOptionChanges changes{.UncheckStemmingActive = true, .UncheckPreprocessing = true, .CheckOverlap = true};
  AnalysisOptions counted;
  counted.StemmingActive = counted.PreprocessingActive = true;
  ApplyCountChanges(changes, counted);
  EXPECT_FALSE(counted.StemmingActive);
  EXPECT_FALSE(counted.PreprocessingActive);
  EXPECT_TRUE(counted.Overlap);
  EXPECT_TRUE(counted.SubstitutionActive);
  EXPECT_TRUE(counted.ExclusionActive);
}

// The files are written in one case and named in another, including the folder (dict against
// DICT), so both lookups must ignore case.
TEST(OptionRules, FilesFoundRegardlessOfCase) {
  test::TestFolders t;
  const auto exc = t.Write("dict/Words.EXC", "THE\r\n");
  t.Write("dict/Topics.cat", "A\r\n");
  std::filesystem::create_directories(t.folders.tempFolder);
  AnalysisOptions o;
  o.ExclusionL = (t.root() / "dict" / "words.exc").string();
  o.ChangeL = (t.root() / "DICT" / "topics.CAT").string();
  OptionFiles f = FindOptionFiles(o, t.folders.tempFolder);
  EXPECT_TRUE(f.ExclusionFileExists);
  EXPECT_TRUE(f.DictionaryFileExists);
  EXPECT_FALSE(f.LemmaMonitorExists);

  // The lemma monitor is found as LEMM.TMP inside the temp folder passed to FindOptionFiles.
  t.Write((t.folders.tempFolder / "LEMM.TMP").lexically_relative(t.root()).string(), "x\r\n");
  o.ChangeL.clear();
  o.ExclusionL = (t.root() / "dict").string();  // a folder is no list
  f = FindOptionFiles(o, t.folders.tempFolder);
  EXPECT_FALSE(f.ExclusionFileExists);
  EXPECT_FALSE(f.DictionaryFileExists);
  EXPECT_TRUE(f.LemmaMonitorExists);
  // The lookups only read: the exclusion file is still there afterwards.
  EXPECT_TRUE(std::filesystem::exists(exc));
}

// Letters and the space are refused, while underscore, apostrophe, hyphen, a digit, a hash and a
// byte with the high bit set are accepted.
TEST(OptionRules, ValidCharacterKeys) {
  for (char c : std::string("aZ m"))
    EXPECT_FALSE(AcceptValidCharKey(c)) << c;
  for (char c : std::string("_'-0#\xE9"))
    EXPECT_TRUE(AcceptValidCharKey(c)) << c;
}

}  // namespace
}  // namespace lexi
