// The category tree's editing commands on a session without a window: the
// dictionary file each command writes (compared with the expected ".CAT"
// text), the information file's descriptions and marks that follow moved
// and renamed categories, and the failures that must change nothing.
#include "mainwin/CategoryTreeEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/DictionaryFiles.h"
#include "mainwin/MainSession.h"
#include "platform/IniFile.h"
#include "tests/mainwin/DictionarySession.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace category_tree_edit_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The fixture dictionary FOODS.CAT (and its FOODS.NFO) opened in a session.
struct Dictionary : test::DictionarySession {
  Dictionary() : DictionarySession(test::ReadBytes(test::Fixture("tree_edit/FOODS.CAT"))) {
    dirs.Write("dict/FOODS.NFO", test::ReadBytes(test::Fixture("tree_edit/FOODS.NFO")));
    s.DictInfo.LoadDictInfo(s.Options.ChangeL);
  }
};

// The fixture's lines, for the expected files below.
const Lines kStart = {"FOOD", "\tBREAD (1)", "\tMILK (1)", "\tFRUIT", "\t\tAPPLE (1)", "\tDOG FOOD",
                      "\t\tKIBBLE (1)", "FOODSTUFF", "\tFLOUR (1)", "DOG (1)", "ANIMALS", "\tDOG",
                      "\t\tPUPPY (1)", "\tCAT (2)"};

TEST(CategoryTreeEdit, PathsAndWordsOfEntries) {
  const std::pair<const char*, const char*> paths[] = {
      {"", "\\"}, {"\\", "\\"}, {"FOOD", "\\FOOD"}, {"\\FOOD\\FRUIT", "\\FOOD\\FRUIT"}, {"\\<ROOT>", "\\"},
      {"<ROOT>", "\\"}};
  for (const auto& [in, out] : paths) EXPECT_EQ(NormaliseCategoryPath(in), out) << in;
  EXPECT_EQ(EntryWord("APPLE (1)"), "APPLE");
  EXPECT_EQ(EntryWord("ICE_CREAM   (0.5)"), "ICE_CREAM");
  EXPECT_EQ(EntryWord("PLAIN  "), "PLAIN");
}

TEST(CategoryTreeEdit, TwoWordsLandInTheirPlacesBeforeTheSubCategories) {
  Dictionary d;
  d.s.WordAdding.Weight = "2";
  EXPECT_EQ(d.editor.AddAllInclusionWOrds("  apple   CHEESE ", "\\FOOD"), 2u);
  // "apple" sorts before BREAD regardless of case, CHEESE between BREAD and
  // MILK; neither goes below FRUIT.
  Lines want = kStart;
  want.insert(want.begin() + 1, "\tapple (2)");
  want.insert(want.begin() + 3, "\tCHEESE (2)");
  EXPECT_EQ(d.File(), want);
  EXPECT_EQ(d.s.Tree.Selected()->Text(), "CHEESE (2)");
  EXPECT_TRUE(d.s.CategoryChoiceReload);

  // A word after every entry goes last, after the sub-categories; a leaf
  // with its own weight keeps it; the top level appends.
  ASSERT_NE(d.editor.AddInclusionWord("ZUCCHINI (0.5)", "FOOD"), nullptr);
  ASSERT_NE(d.editor.AddInclusionWord("WATER", ""), nullptr);
  const Lines file = d.File();
  EXPECT_EQ(file[9], "\tZUCCHINI (0.5)");
  EXPECT_EQ(file.back(), "WATER (2)");
}

TEST(CategoryTreeEdit, DuplicatesEmptiesAndUnknownCategories) {
  Dictionary d;
  d.s.WordAdding.ExistingEntries = {"BREAD", "APPLE"};
  d.s.Options.Overlap = false;
  EXPECT_EQ(d.editor.AddInclusionWord("BREAD", "\\ANIMALS"), nullptr);
  EXPECT_EQ(d.ui.shown, Lines{"info: Word : BREAD already exists"});
  EXPECT_EQ(d.editor.AddInclusionWord("   ", "\\FOOD"), nullptr);
  EXPECT_EQ(d.editor.AddInclusionWord("PEAR", "\\NOWHERE"), nullptr);
  EXPECT_EQ(d.ui.shown.back(), "info: Category \\NOWHERE not found");
  // An entry's path names no category.
  EXPECT_EQ(d.editor.AddInclusionWord("PEAR", "\\FOOD\\BREAD (1)"), nullptr);
  EXPECT_EQ(d.File(), kStart);
  // A word given twice in one text goes in once.
  EXPECT_EQ(d.editor.AddAllInclusionWOrds("pear PEAR", "\\FOOD"), 1u);
  EXPECT_EQ(d.ui.shown.back(), "info: Word : PEAR already exists");
  EXPECT_EQ(d.File().size(), kStart.size() + 1);
  // With overlaps allowed the duplicate goes in.
  d.s.Options.Overlap = true;
  EXPECT_NE(d.editor.AddInclusionWord("BREAD", "\\ANIMALS"), nullptr);
  EXPECT_EQ(d.File().size(), kStart.size() + 2);
}

TEST(CategoryTreeEdit, SortingPutsCategoriesFirstAtEveryLevel) {
  Dictionary d;
  ASSERT_TRUE(d.editor.SortTree());
  EXPECT_EQ(d.File(), (Lines{"ANIMALS", "\tDOG", "\t\tPUPPY (1)", "\tCAT (2)", "FOOD", "\tDOG FOOD",
                             "\t\tKIBBLE (1)", "\tFRUIT", "\t\tAPPLE (1)", "\tBREAD (1)", "\tMILK (1)", "FOODSTUFF",
                             "\tFLOUR (1)", "DOG (1)"}));
}

TEST(CategoryTreeEdit, DropsMakeSiblingsOrLastChildren) {
  struct Case {
    const char* name;
    const char* source;
    const char* target;
    bool alt;
    Lines want;
  };
  const Case cases[] = {
      // Without Alt onto a category: its last child.
      {"child", "\\FOODSTUFF", "\\ANIMALS", false,
       {"FOOD", "\tBREAD (1)", "\tMILK (1)", "\tFRUIT", "\t\tAPPLE (1)", "\tDOG FOOD", "\t\tKIBBLE (1)", "DOG (1)",
        "ANIMALS", "\tDOG", "\t\tPUPPY (1)", "\tCAT (2)", "\tFOODSTUFF", "\t\tFLOUR (1)"}},
      // With Alt: a sibling; coming before the target whose next item has
      // the same parent, after it.
      {"alt after", "\\FOODSTUFF", "\\DOG (1)", true,
       {"FOOD", "\tBREAD (1)", "\tMILK (1)", "\tFRUIT", "\t\tAPPLE (1)", "\tDOG FOOD", "\t\tKIBBLE (1)", "DOG (1)",
        "FOODSTUFF", "\tFLOUR (1)", "ANIMALS", "\tDOG", "\t\tPUPPY (1)", "\tCAT (2)"}},
      // With Alt onto a category whose next item is its child: before it.
      {"alt before", "\\ANIMALS\\CAT (2)", "\\FOOD", true,
       {"CAT (2)", "FOOD", "\tBREAD (1)", "\tMILK (1)", "\tFRUIT", "\t\tAPPLE (1)", "\tDOG FOOD", "\t\tKIBBLE (1)",
        "FOODSTUFF", "\tFLOUR (1)", "DOG (1)", "ANIMALS", "\tDOG", "\t\tPUPPY (1)"}},
      // Onto an entry, without Alt: a sibling too.
      {"entry", "\\DOG (1)", "\\FOOD\\BREAD (1)", false,
       {"FOOD", "\tDOG (1)", "\tBREAD (1)", "\tMILK (1)", "\tFRUIT", "\t\tAPPLE (1)", "\tDOG FOOD", "\t\tKIBBLE (1)",
        "FOODSTUFF", "\tFLOUR (1)", "ANIMALS", "\tDOG", "\t\tPUPPY (1)", "\tCAT (2)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dictionary d;
    ASSERT_TRUE(d.editor.DropItem(d.At(c.source), d.At(c.target), c.alt));
    EXPECT_EQ(d.File(), c.want);
    EXPECT_EQ(d.s.Tree.Lines(), c.want);
    EXPECT_TRUE(d.s.State.RecountNeeded);
  }
}

TEST(CategoryTreeEdit, ADropIntoItsOwnSubtreeOrOntoItselfChangesNothing) {
  Dictionary d;
  const std::string before = test::ReadBytes(d.cat);
  EXPECT_FALSE(d.editor.DropItem(d.At("\\FOOD"), d.At("\\FOOD\\FRUIT"), false));
  EXPECT_FALSE(d.editor.DropItem(d.At("\\FOOD"), d.At("\\FOOD\\FRUIT\\APPLE (1)"), true));
  EXPECT_FALSE(d.editor.DropItem(d.At("\\FOOD"), d.At("\\FOOD"), false));
  EXPECT_EQ(test::ReadBytes(d.cat), before);
  EXPECT_EQ(d.s.Tree.Lines(), kStart);
  EXPECT_FALSE(d.s.State.RecountNeeded);
}

// The descriptions (keyed "A\B") and marks (keyed "\A\B") in the
// information file after a command moved FOOD.
void ExpectFoodMovedTo(const Dictionary& d, const std::string& to) {
  IniFile nfo = IniFile::Load(DictionarySiblingFile(d.s.Options.ChangeL, ".NFO"));
  EXPECT_EQ(nfo.ReadString("CATEGORIES", to, ""), "Things to eat");
  EXPECT_EQ(nfo.ReadString("CATEGORIES", to + "\\FRUIT", ""), "Sweet things");
  EXPECT_EQ(nfo.ReadString("CATEGORIES", "FOOD", "gone"), "gone");
  EXPECT_EQ(nfo.ReadString("CATEGORIES", "FOODSTUFF", ""), "Raw");
  Lines marks = nfo.ReadSection("LOCKED");
  std::sort(marks.begin(), marks.end());
  Lines want{"\\" + to, "\\" + to + "\\FRUIT", "\\FOODSTUFF"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(marks, want);
}

TEST(CategoryTreeEdit, DescriptionsAndMarksFollowMovedDroppedAndRenamedCategories) {
  {
    SCOPED_TRACE("dropped");
    Dictionary d;
    ASSERT_TRUE(d.editor.DropItem(d.At("\\FOOD"), d.At("\\ANIMALS"), false));
    ExpectFoodMovedTo(d, "ANIMALS\\FOOD");
  }
  {
    SCOPED_TRACE("renamed");
    Dictionary d;
    d.s.Options.CaseSensitive = false;
    ASSERT_TRUE(d.editor.EditCategory(d.At("\\FOOD"), " MEAL ", "Things to eat", true));
    EXPECT_EQ(d.File()[0], "MEAL");
    ExpectFoodMovedTo(d, "MEAL");
    EXPECT_TRUE(d.s.CategoryChoiceReload);
    EXPECT_TRUE(d.s.State.RecountNeeded);
    // The description and the mark as the dialog gave them.
    ASSERT_TRUE(d.editor.EditCategory(d.At("\\MEAL\\FRUIT"), "FRUIT", "", false));
    EXPECT_EQ(d.s.DictInfo.GetCategoryDescription("MEAL\\FRUIT"), "");
    EXPECT_FALSE(d.s.DictInfo.IsCategoryLocked("\\MEAL\\FRUIT"));
    EXPECT_TRUE(d.s.DictInfo.IsCategoryLocked("\\MEAL"));
  }
}

TEST(CategoryTreeEdit, MoveToKeepsTheEntryWithOverlapsOff) {
  Dictionary d;
  d.s.Options.Overlap = false;
  d.s.WordAdding.ExistingEntries = {"BREAD", "MILK", "APPLE", "KIBBLE", "FLOUR", "DOG", "PUPPY", "CAT"};
  d.s.WordAdding.Weight = "3";
  ASSERT_TRUE(d.editor.MoveEntryTo(d.At("\\FOOD\\MILK (1)"), "\\ANIMALS"));
  // ANIMALS's first child is a sub-category, so the word goes last, with
  // its own weight rather than the session's.
  Lines want = kStart;
  want.erase(want.begin() + 2);
  want.push_back("\tMILK (1)");
  EXPECT_EQ(d.File(), want);
  // To the top level through the choice dialog's "<ROOT>".
  ASSERT_TRUE(d.editor.MoveEntryTo(d.At("\\ANIMALS\\MILK (1)"), "\\<ROOT>"));
  EXPECT_EQ(d.File().back(), "MILK (1)");
  // A word that another entry holds is refused and nothing moves.
  d.s.WordAdding.ExistingEntries.insert("CAT");
  const Lines before = d.File();
  EXPECT_FALSE(d.editor.MoveEntryTo(d.At("\\ANIMALS\\CAT (2)"), "\\FOOD"));
  EXPECT_EQ(d.File(), before);
  // A category that does not exist: nothing moves either.
  EXPECT_FALSE(d.editor.MoveEntryTo(d.At("\\MILK (1)"), "\\GONE"));
  EXPECT_EQ(d.File(), before);
}

TEST(CategoryTreeEdit, RemovingACategoryAsksFirstAndAnEntryDoesNot) {
  Dictionary d;
  d.ui.Queue(false);
  EXPECT_FALSE(d.editor.RemoveItem(d.At("\\FOOD")));
  EXPECT_EQ(d.ui.shown, Lines{"ask: Are you sure you want to delete this category?"});
  EXPECT_EQ(d.File(), kStart);
  d.ui.Queue(true);
  ASSERT_TRUE(d.editor.RemoveItem(d.At("\\FOOD")));
  EXPECT_EQ(d.File(), Lines(kStart.begin() + 7, kStart.end()));
  // Its own subtree's descriptions go; FOODSTUFF's stays.
  EXPECT_EQ(d.s.DictInfo.CategoryDescriptions(), Lines{"FOODSTUFF\tRaw"});
  d.ui.shown.clear();
  ASSERT_TRUE(d.editor.RemoveItem(d.At("\\DOG (1)")));
  EXPECT_TRUE(d.ui.shown.empty());
  EXPECT_EQ(d.File().size(), kStart.size() - 8);
  EXPECT_TRUE(d.s.State.RecountNeeded);
}

// The information file as written, its marks sorted.
Lines SavedMarks(const Dictionary& d) {
  Lines marks = IniFile::Load(DictionarySiblingFile(d.s.Options.ChangeL, ".NFO")).ReadSection("LOCKED");
  std::sort(marks.begin(), marks.end());
  return marks;
}

TEST(CategoryTreeEdit, MarksAndRemovalsAreWrittenToTheInformationFile) {
  Dictionary d;
  d.editor.SetUnbreakable(d.At("\\ANIMALS"), true);
  EXPECT_EQ(SavedMarks(d), (Lines{"\\ANIMALS", "\\FOOD", "\\FOODSTUFF", "\\FOOD\\FRUIT"}));
  // An empty category goes without a question, with its description and mark.
  ASSERT_TRUE(d.editor.RemoveItem(d.At("\\FOODSTUFF\\FLOUR (1)")));
  ASSERT_TRUE(d.editor.RemoveItem(d.At("\\FOODSTUFF")));
  EXPECT_TRUE(d.ui.shown.empty());
  const fs::path nfo = DictionarySiblingFile(d.s.Options.ChangeL, ".NFO");
  EXPECT_EQ(IniFile::Load(nfo).ReadString("CATEGORIES", "FOODSTUFF", "gone"), "gone");
  // A subtree takes its marks along.
  d.ui.Queue(true);
  ASSERT_TRUE(d.editor.RemoveItem(d.At("\\FOOD")));
  EXPECT_EQ(SavedMarks(d), (Lines{"\\ANIMALS"}));
  EXPECT_EQ(IniFile::Load(nfo).ReadSection("CATEGORIES"), Lines{});
  // An information file that cannot be written is reported by name.
  fs::permissions(nfo, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  d.ui.shown.clear();
  d.editor.SetUnbreakable(d.At("\\ANIMALS"), false);
  ASSERT_EQ(d.ui.shown.size(), 1u);
  EXPECT_NE(d.ui.shown[0].find("FOODS.NFO"), std::string::npos) << d.ui.shown[0];
  EXPECT_EQ(SavedMarks(d), (Lines{"\\ANIMALS"}));
}

TEST(CategoryTreeEdit, RenamedPathsIgnoreLetterCase) {
  Dictionary d;
  d.s.DictInfo.RenameCategoryDescriptions("\\food", "\\MEAL", d.s.Options);
  EXPECT_EQ(d.s.DictInfo.GetCategoryDescription("MEAL\\FRUIT"), "Sweet things");
  EXPECT_TRUE(d.s.DictInfo.IsCategoryLocked("\\MEAL"));
  EXPECT_EQ(d.s.DictInfo.GetCategoryDescription("FOODSTUFF"), "Raw");
}

TEST(CategoryTreeEdit, TickingACategoryTicksExactlyItsDescendants) {
  Dictionary d;
  CategoryItem* food = d.At("\\FOOD");
  d.s.Tree.SetChecked(food, false);
  d.editor.CheckDescendants(food);
  for (CategoryItem* it = d.s.Tree.First(); it; it = CategoryTree::Next(it)) {
    const bool inFood = it->FullPath().rfind("\\FOOD\\", 0) == 0 || it == food;
    EXPECT_EQ(it->Checked(), !inFood) << it->FullPath();
  }
  d.s.Tree.SetChecked(food, true);
  d.editor.CheckDescendants(food);
  for (CategoryItem* it = d.s.Tree.First(); it; it = CategoryTree::Next(it)) EXPECT_TRUE(it->Checked());
}

TEST(CategoryTreeEdit, RemovingKeywordsMatchesWholeNames) {
  struct Case {
    const char* name;
    Lines words;
    bool caseSensitive;
    Lines gone;  // the lines of kStart that go
  };
  const Case cases[] = {
      // DOG: the top-level entry and the category ANIMALS\DOG with its
      // subtree; "DOG FOOD" stays.
      {"dog", {"DOG"}, false, {"DOG (1)", "\tDOG", "\t\tPUPPY (1)"}},
      // A top-level category goes with its subtree; case folded.
      {"category", {"Food"}, false,
       {"FOOD", "\tBREAD (1)", "\tMILK (1)", "\tFRUIT", "\t\tAPPLE (1)", "\tDOG FOOD", "\t\tKIBBLE (1)"}},
      {"case sensitive", {"Food"}, true, {}},
      // Full-path keywords name the item itself.
      {"full path", {"FOOD\\FRUIT", "ANIMALS\\CAT"}, false, {"\tFRUIT", "\t\tAPPLE (1)", "\tCAT (2)"}},
      {"several", {"APPLE", "FLOUR", "NOTHING"}, false, {"\t\tAPPLE (1)", "\tFLOUR (1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dictionary d;
    d.s.Options.CaseSensitive = c.caseSensitive;
    ASSERT_TRUE(d.editor.RemoveWords(c.words));
    Lines want;
    for (const std::string& line : kStart)
      if (std::find(c.gone.begin(), c.gone.end(), line) == c.gone.end()) want.push_back(line);
    EXPECT_EQ(d.File(), want);
    EXPECT_EQ(d.s.Tree.Lines(), want);
  }
}

TEST(CategoryTreeEdit, AFailedSaveLeavesTreeAndFilesAsTheyWere) {
  Dictionary d;
  const std::string before = test::ReadBytes(d.cat);
  fs::permissions(d.cat, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  CategoryItem* fruit = d.At("\\FOOD\\FRUIT");
  d.s.Tree.SetChecked(fruit, false);
  d.s.Tree.SetExpanded(d.At("\\FOOD"), true);
  struct Step {
    const char* name;
    std::function<bool()> run;
  };
  const Step steps[] = {
      {"add", [&] { return d.editor.AddInclusionWord("PEAR", "\\FOOD") != nullptr; }},
      {"remove", [&] { return d.editor.RemoveItem(d.At("\\DOG (1)")); }},
      {"drop", [&] { return d.editor.DropItem(d.At("\\FOOD"), d.At("\\ANIMALS"), false); }},
      {"move", [&] { return d.editor.MoveEntryTo(d.At("\\FOOD\\MILK (1)"), "\\ANIMALS"); }},
      {"sort", [&] { return d.editor.SortTree(); }},
      {"rename", [&] { return d.editor.EditCategory(d.At("\\FOOD"), "MEAL", "x", false); }},
      {"keywords", [&] { return d.editor.RemoveWords({"DOG"}); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    d.ui.shown.clear();
    EXPECT_FALSE(step.run());
    EXPECT_EQ(test::ReadBytes(d.cat), before);
    EXPECT_EQ(d.s.Tree.Lines(), kStart);
    ASSERT_EQ(d.ui.shown.size(), 1u);
    EXPECT_NE(d.ui.shown[0].find("FOODS.CAT"), std::string::npos) << d.ui.shown[0];
    EXPECT_FALSE(d.At("\\FOOD\\FRUIT")->Checked());
    EXPECT_TRUE(d.At("\\FOOD")->Expanded());
    EXPECT_EQ(d.s.DictInfo.GetCategoryDescription("FOOD"), "Things to eat");
    EXPECT_TRUE(d.s.DictInfo.IsCategoryLocked("\\FOOD"));
  }
}

TEST(CategoryTreeEdit, TheChoiceDialogsTreeHoldsCategoriesOnly) {
  CategoryTree choices;
  LoadCategoryChoices(choices, kStart, "FOODS.CAT");
  EXPECT_EQ(choices.Lines(), (Lines{"<ROOT>", "FOOD", "\tFRUIT", "\tDOG FOOD", "FOODSTUFF", "ANIMALS", "\tDOG"}));
  EXPECT_NE(choices.FindByPath("\\<ROOT>"), nullptr);
  for (CategoryItem* it = choices.First(); it; it = CategoryTree::Next(it)) EXPECT_TRUE(it->Expanded());
  // A damaged dictionary is refused with its line.
  try {
    LoadCategoryChoices(choices, {"A", "B (1)", "\t\t\tC"}, "BAD.CAT");
    ADD_FAILURE() << "no error";
  } catch (const CategoryTreeError& e) {
    // The line of the file, not of the copy with "<ROOT>" and no entries.
    EXPECT_EQ(std::string(e.what()).rfind("Line 3 of BAD.CAT", 0), 0u) << e.what();
  }
}

TEST(CategoryTreeEdit, ExclusionWordsAreRemovedAddedAndReplaced) {
  Dictionary d;
  const fs::path exc = d.dirs.Write("dict/STOP.EXC", "A\r\nAN\r\nTHE\r\n");
  d.s.Options.ExclusionL = exc.string();
  d.s.ExclusionWords = ReadExclusionFile(exc);
  ASSERT_TRUE(d.editor.RemoveExclusionWord("AN"));
  EXPECT_EQ(ReadExclusionFile(exc), (Lines{"A", "THE"}));
  ASSERT_TRUE(d.editor.ReplaceExclusionWord("THE", "OF  TO"));
  EXPECT_EQ(ReadExclusionFile(exc), (Lines{"A", "OF", "TO"}));
  EXPECT_EQ(d.s.ExclusionWords, (Lines{"A", "OF", "TO"}));
  EXPECT_TRUE(d.s.State.RecountNeeded);
  // A list that cannot be written changes nothing and needs no recount.
  d.s.State.RecountNeeded = false;
  fs::permissions(exc, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  d.ui.shown.clear();
  EXPECT_FALSE(d.editor.ReplaceExclusionWord("OF", "BY"));
  EXPECT_EQ(ReadExclusionFile(exc), (Lines{"A", "OF", "TO"}));
  EXPECT_EQ(d.s.ExclusionWords, (Lines{"A", "OF", "TO"}));
  EXPECT_FALSE(d.s.State.RecountNeeded);
  EXPECT_EQ(d.ui.shown.size(), 1u);
}

}  // namespace category_tree_edit_test
}  // namespace lexi
