#include "engine/DictionaryInfo.h"

#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace fs = std::filesystem;

namespace lexi {
namespace dictionary_info_test {

using Lines = std::vector<std::string>;

struct InfoFolder {
  test::TestFolders t;
  test::ScriptedUiServices ui;
  AnalysisOptions options;
  fs::path dir = t.root() / "dict";
  InfoFolder() {
    t.Write("dict/food.cat", "FOOD\r\n\tFRUIT\r\n\t\tAPPLE (1)\r\nFOODSTUFF\r\n\tFLOUR (1)\r\nDRINK\r\n\tTEA (1)\r\n");
    options.ChangeL = (dir / "FOOD.CAT").string();
  }
  fs::path Nfo() const { return dir / "food.NFO"; }
};

TEST(DictionaryInfo, RoundTripsEverythingItHolds) {
  InfoFolder f;
  // Something another program put in the file survives our saves.
  f.t.Write("dict/food.NFO", "; kept\r\n[Other]\r\nKey=Value\r\n");
  CategoryTree tree;
  tree.SetLines({"FOOD", "\tFRUIT", "\t\tAPPLE (1)", "FOODSTUFF", "\tFLOUR (1)", "DRINK", "\tTEA (1)"}, "food.cat");
  tree.SetExpanded(tree.FindByPath("\\FOOD\\FRUIT"), true);
  tree.SetExpanded(tree.FindByPath("\\FOODSTUFF"), true);
  tree.SetExpanded(tree.FindByPath("\\DRINK\\TEA (1)"), true);  // not a folder

  TDictInfo info;
  info.LoadDictInfo(f.options.ChangeL);
  EXPECT_EQ(info.DictionaryInfoFile, f.Nfo());
  info.ShowDescription = true;
  info.Description = {"Food words.", "", "Second paragraph \xE9\xA0."};
  info.Locks.CaseSensitive = true;
  info.Locks.Inclusion = true;
  info.SetCategoryDescription("\\FOOD", "Things to eat.\r\nAnd \xB6-free.");
  info.SetCategoryDescription("\\FOOD\\FRUIT", "Sweet");
  info.SetCategoryLocked("\\FOOD\\FRUIT", true);
  f.options.CaseSensitive = true;
  f.options.IncludeLevel = 2;
  ASSERT_TRUE(info.SaveDictInfo(true, f.options, &tree));

  std::string bytes = test::ReadBytes(f.Nfo());
  for (const char* part : {"; kept\r\n[Other]\r\nKey=Value\r\n", "TEXT=Food words.^p^pSecond paragraph \xE9\xA0.\r\n",
                           "\\FOOD=Things to eat.\xB6" "And \xB6-free.\r\n", "[LOCKED]\r\n\\FOOD\\FRUIT=1\r\n",
                           "F=\t\\FOOD\\FRUIT\t\\FOODSTUFF\t\r\n", "Case sensitive=1\r\n", "Inclusion=1\r\n"})
    EXPECT_NE(bytes.find(part), std::string::npos) << part;

  TDictInfo back;
  back.LoadDictInfo(f.options.ChangeL);
  EXPECT_TRUE(back.ShowDescription);
  EXPECT_EQ(back.Description, info.Description);
  EXPECT_EQ(back.Locks, info.Locks);
  // A description stored with the pilcrow comes back with its line breaks
  // (the pilcrow typed into a description reads as a line break too).
  EXPECT_EQ(back.GetCategoryDescription("\\FOOD"), "Things to eat.\r\nAnd \r\n-free.");
  EXPECT_EQ(back.GetCategoryDescription("\\food\\fruit"), "Sweet");
  EXPECT_EQ(back.GetCategoryDescription("\\DRINK"), "");
  EXPECT_TRUE(back.IsCategoryLocked("\\Food\\Fruit"));
  EXPECT_FALSE(back.IsCategoryLocked("\\FOOD"));
  EXPECT_EQ(back.CategoryDescriptions(), (Lines{"\\FOOD\tThings to eat.\r\nAnd \r\n-free.", "\\FOOD\\FRUIT\tSweet"}));

  // The open folders come back once, on a tree that had others open.
  CategoryTree fresh;
  fresh.SetLines(tree.Lines(), "food.cat");
  fresh.SetAllExpanded(true);
  back.SetOpenFolders(fresh);
  Lines expanded;
  for (auto* it : fresh.Items())
    if (it->Expanded()) expanded.push_back(it->FullPath());
  EXPECT_EQ(expanded, (Lines{"\\FOOD\\FRUIT", "\\FOODSTUFF"}));  // not \FOOD, a prefix of \FOODSTUFF
  EXPECT_FALSE(IniFile::Load(f.Nfo()).SectionExists("OPEN FOLDERS"));
  EXPECT_TRUE(IniFile::Load(f.Nfo()).SectionExists("Other"));
  fresh.SetAllExpanded(true);
  back.SetOpenFolders(fresh);  // nothing recorded any more: nothing changes
  EXPECT_TRUE(fresh.First()->Expanded());

  // Without an expanded folder, no "F" is written.
  fresh.SetAllExpanded(false);
  ASSERT_TRUE(back.SaveDictInfo(true, f.options, &fresh));
  EXPECT_FALSE(IniFile::Load(f.Nfo()).ValueExists("OPEN FOLDERS", "F"));
}

TEST(DictionaryInfo, OptionsComeFromTheFileOnlyWhenLocked) {
  InfoFolder f;
  AnalysisOptions current;
  current.ChangeL = f.options.ChangeL;
  current.Overlap = true;
  current.CaseSensitive = false;
  current.IncludeLevel = 2;
  current.IncludeLevelMax = 3;
  current.ExclusionL = "/x/CURRENT.EXC";

  // No information file: no locks, overlaps off.
  TDictInfo info;
  info.LoadDictInfo(current.ChangeL);
  EXPECT_EQ(info.Locks, DictionaryLocks());
  AnalysisOptions o = info.ApplyDictInfo(current);
  EXPECT_FALSE(o.Overlap);
  o.Overlap = current.Overlap;
  EXPECT_EQ(o.CaseSensitive, current.CaseSensitive);

  // A file with option values but no "Overlap" and no locks: only Overlap
  // changes, to False.
  const std::string values =
      "[Lexitune]\r\nLevel=3\r\nStemming=1\r\nExclusion=0\r\nExclusion List=/d/DICT.EXC\r\nLast Category=0\r\n"
      "Process Numeric=1\r\nExclude Category Names=0\r\nCharacters=_\r\nCase sensitive=1\r\n";
  f.t.Write("dict/FOOD.nfo", values);
  info.LoadDictInfo(current.ChangeL);
  EXPECT_EQ(info.DictionaryInfoFile, f.dir / "FOOD.nfo");
  o = info.ApplyDictInfo(current);
  EXPECT_FALSE(o.Overlap);
  EXPECT_FALSE(o.CaseSensitive);
  EXPECT_EQ(o.IncludeLevel, 2);
  EXPECT_EQ(o.ExclusionL, "/x/CURRENT.EXC");

  // Every lock takes its own option from the file.
  f.t.Write("dict/FOOD.nfo", values +
                                 "Overlap=1\r\n[PROTECTION]\r\nStemming=1\r\nExclusion List=1\r\nInclude Level=1\r\n"
                                 "Category only=1\r\nExclude word=1\r\nProcess numeric=1\r\nValid char=1\r\n"
                                 "Case sensitive=1\r\n");
  current.Overlap = false;
  info.LoadDictInfo(current.ChangeL);
  o = info.ApplyDictInfo(current);
  EXPECT_TRUE(o.Overlap);
  EXPECT_TRUE(o.CaseSensitive);
  EXPECT_EQ(o.IncludeLevel, 3);
  EXPECT_TRUE(o.StemmingActive);
  EXPECT_FALSE(o.ExclusionActive);
  EXPECT_EQ(o.ExclusionL, "/d/DICT.EXC");
  EXPECT_FALSE(o.CatOnly);
  EXPECT_TRUE(o.ProcessNumeric);
  EXPECT_FALSE(o.ExcludeCName);
  EXPECT_EQ(o.ValidChar2, "_");

  // Locked options missing from the file: their fixed or current defaults.
  f.t.Write("dict/FOOD.nfo", "[PROTECTION]\r\nCategory only=1\r\nExclude word=1\r\nCase sensitive=1\r\nValid char=1\r\n");
  current.CatOnly = false;
  current.ExcludeCName = false;
  current.CaseSensitive = true;
  info.LoadDictInfo(current.ChangeL);
  o = info.ApplyDictInfo(current);
  EXPECT_TRUE(o.CatOnly);
  EXPECT_TRUE(o.ExcludeCName);
  EXPECT_FALSE(o.CaseSensitive);
  EXPECT_EQ(o.ValidChar2, current.ValidChar2);
}

TEST(DictionaryInfo, DescriptionIsShownWhenAsked) {
  InfoFolder f;
  f.t.Write("dict/food.NFO", "[DESCRIPTION]\r\nShow=1\r\nTEXT=Line one^pLine two\r\n[Lexitune]\r\nOverlap=1\r\n");
  TDictInfo info;
  info.LoadDictInfo(f.options, f.ui);
  EXPECT_EQ(f.ui.shown, Lines{"info: Line one\nLine two"});
  EXPECT_TRUE(f.options.Overlap);
  f.t.Write("dict/food.NFO", "[DESCRIPTION]\r\nShow=0\r\nTEXT=Line one\r\n");
  info.LoadDictInfo(f.options, f.ui);
  EXPECT_EQ(f.ui.shown.size(), 1u);
  EXPECT_EQ(info.Description, Lines{"Line one"});
}

TEST(DictionaryInfo, PathShapesOfDescriptionsAndMarks) {
  struct Case {
    const char* path;
    const char* description;
    const char* mark;
  };
  const Case cases[] = {
      {"\\A\\B", "A\\B", "\\A\\B"},
      {"A\\B", "A\\B", "\\A\\B"},
      {"\\FOOD", "FOOD", "\\FOOD"},
      {"FOOD", "FOOD", "\\FOOD"},
      {"\\A B\\C", "A B\\C", "\\A B\\C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DescriptionKey(c.path), c.description);
    EXPECT_EQ(MarkKey(c.path), c.mark);
    // Converting twice changes nothing more.
    EXPECT_EQ(DescriptionKey(MarkKey(c.path)), c.description);
    EXPECT_EQ(MarkKey(DescriptionKey(c.path)), c.mark);
  }
}

TEST(DictionaryInfo, RenamingMovesTheBranchOnlyInEachListsShape) {
  InfoFolder f;
  TDictInfo info;
  info.LoadDictInfo(f.options.ChangeL);
  for (const char* p : {"FOOD", "FOOD\\FRUIT", "FOODSTUFF", "DRINK"}) info.SetCategoryDescription(p, p);
  info.SetCategoryLocked("\\FOOD\\FRUIT", true);
  info.SetCategoryLocked("\\FOOD", true);
  info.SetCategoryLocked("\\FOODSTUFF", true);
  // Full paths in, each list keeps its shape.
  info.RenameCategoryDescriptions("\\FOOD", "\\MEAL", f.options);
  EXPECT_EQ(info.CategoryDescriptions(),
            (Lines{"DRINK\tDRINK", "FOODSTUFF\tFOODSTUFF", "MEAL\tFOOD", "MEAL\\FRUIT\tFOOD\\FRUIT"}));
  EXPECT_EQ(info.LockedCategories(), (Lines{"\\FOODSTUFF", "\\MEAL", "\\MEAL\\FRUIT"}));
  // Saved at once.
  TDictInfo back;
  back.LoadDictInfo(f.options.ChangeL);
  EXPECT_EQ(back.CategoryDescriptions(), info.CategoryDescriptions());
  EXPECT_TRUE(back.IsCategoryLocked("\\MEAL\\FRUIT"));
  // Moving under another category, given in the description shape.
  info.RenameCategoryDescriptions("MEAL", "DRINK\\MEAL", f.options);
  EXPECT_EQ(info.GetCategoryDescription("DRINK\\MEAL\\FRUIT"), "FOOD\\FRUIT");
  EXPECT_TRUE(info.IsCategoryLocked("\\DRINK\\MEAL"));
  EXPECT_TRUE(info.IsCategoryLocked("\\FOODSTUFF"));

  info.DeleteCategoryDescription("DRINK\\MEAL");
  info.SetCategoryLocked("\\DRINK\\MEAL\\FRUIT", false);
  EXPECT_EQ(info.GetCategoryDescription("DRINK\\MEAL"), "");
  EXPECT_FALSE(info.IsCategoryLocked("\\DRINK\\MEAL\\FRUIT"));
}

TEST(DictionaryInfo, SavesOnlyChangesAndNeverFailsLoudly) {
  InfoFolder f;
  TDictInfo info;
  info.LoadDictInfo(f.options.ChangeL);
  ASSERT_TRUE(info.SaveDictInfo(false, f.options));
  std::string saved = test::ReadBytes(f.Nfo());
  fs::permissions(f.Nfo(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Nothing changed: nothing written, so a read-only file is fine.
  EXPECT_TRUE(info.SaveDictInfo(false, f.options));
  // A change cannot be written: reported to the caller, file kept.
  info.SetCategoryDescription("\\DRINK", "Liquids");
  EXPECT_FALSE(info.SaveDictInfo(false, f.options));
  EXPECT_EQ(test::ReadBytes(f.Nfo()), saved);

  // An unreadable information file reads as empty and is not replaced.
  fs::remove(f.Nfo());
  fs::create_directories(f.Nfo());
  info.LoadDictInfo(f.options.ChangeL);
  EXPECT_EQ(info.CategoryDescriptions(), Lines{});
  EXPECT_FALSE(info.SaveDictInfo(false, f.options));
  // No dictionary: nothing to read or write.
  info.LoadDictInfo("");
  EXPECT_FALSE(info.SaveDictInfo(false, f.options));
}

// A new information file is readable by no more people than its
// dictionary (a private list stays private); an existing one keeps its own
// bits.
TEST(DictionaryInfo, NewFileTakesTheDictionarysPermissions) {
  InfoFolder f;
  fs::permissions(f.dir / "food.cat", fs::perms::owner_read | fs::perms::owner_write);
  TDictInfo info;
  info.LoadDictInfo(f.options.ChangeL);
  info.SetCategoryDescription("\\DRINK", "Liquids");
  ASSERT_TRUE(info.SaveDictInfo(false, f.options));
  EXPECT_EQ(fs::status(f.Nfo()).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  const fs::perms shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(f.Nfo(), shared);
  info.SetCategoryDescription("\\DRINK", "Drinks");
  ASSERT_TRUE(info.SaveDictInfo(false, f.options));
  EXPECT_EQ(fs::status(f.Nfo()).permissions(), shared);
}

}  // namespace dictionary_info_test
}  // namespace lexi
