// "Merge" on a session without a window: merged dictionaries against golden
// ".CAT" files written by hand, the messages, and the inputs that must leave
// the current dictionary as it was.
#include "mainwin/DictionaryMerge.h"

#include <gtest/gtest.h>

#include "engine/DictionaryFiles.h"
#include "mainwin/MainSession.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace dictionary_merge_test {

namespace fs = std::filesystem;
using Paths = std::unordered_set<std::string>;

std::string Fixture(const std::string& name) { return test::ReadBytes(test::Fixture("dictionary_merge/" + name)); }

// CURRENT.CAT opened in a session; the selection dialog answers with
// `ticked` (nothing: cancelled) and records what it was shown.
struct Merge {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  MainSession s{{}, dirs.folders, ui, dm};
  fs::path cat;
  std::optional<Paths> ticked;
  std::vector<std::string> shownLines;
  int selections = 0;
  int hides = 0;

  Merge() {
    cat = dirs.Write("dict/CURRENT.CAT", Fixture("CURRENT.CAT"));
    s.Options.ChangeL = cat.string();
    LoadCategoryTree(s.Tree, cat);
  }
  // Merges the file chosen in the open dialog.
  void Run(const fs::path& chosen) {
    ui.Queue(chosen);
    DictionaryMerge::Window w;
    w.SelectCategories = [this](const std::vector<std::string>& lines, const std::string&) {
      ++selections;
      shownLines = lines;
      return ticked;
    };
    w.HideSuggestedWords = [this] { ++hides; };
    DictionaryMerge(s, std::move(w)).MergeBtnClick();
  }
  fs::path Other(const std::string& name) { return dirs.Write("other/" + name, Fixture(name)); }
  const std::vector<std::string>& Messages() const { return ui.shown; }
};

TEST(DictionaryMerge, EveryCategoryTickedMatchesTheGoldenFile) {
  Merge m;
  m.ticked = Paths{"\\SNACKS", "\\SNACKS\\FRUIT", "\\DRINKS", "\\DRINKS\\JUICE"};
  m.Run(m.Other("OTHER.CAT"));
  // The selection sees the category lines only.
  EXPECT_EQ(m.shownLines, (std::vector<std::string>{"SNACKS", "\tFRUIT", "DRINKS", "\tJUICE"}));
  EXPECT_EQ(m.hides, 1);
  EXPECT_EQ(m.ui.lastOpenChoice.filter, "Categorization list|*.CAT;*.SUB");
  EXPECT_EQ(m.ui.lastOpenChoice.initialFolder, m.cat.parent_path());
  // FRUIT exists under FOOD: PEAR goes there, APPLE is known; CHIPS stays
  // with SNACKS although FRUIT came between.
  EXPECT_EQ(test::ReadBytes(m.cat), Fixture("MERGED_ALL.CAT"));
  EXPECT_EQ(m.Messages().back(), "info: 4 item(s) and 3 categorie(s) added.\r\n1 duplicated item(s) ignored.");
  EXPECT_EQ(m.s.Tree.Lines(), ReadTextLines(m.cat));
  EXPECT_TRUE(m.s.State.RecountNeeded);
  EXPECT_TRUE(m.s.CategoryChoiceReload);
  for (const CategoryItem* it = m.s.Tree.First(); it; it = CategoryTree::Next(it)) EXPECT_TRUE(it->Checked());
}

TEST(DictionaryMerge, MessagesAndFilesByCase) {
  struct Case {
    const char* name;
    const char* file;
    Paths ticked;
    const char* message;
    const char* golden;
  };
  const Case cases[] = {
      {"known word only", "KNOWN.CAT", {"\\ANIMALS"},
       "0 item(s) and 0 categorie(s) added.\r\n1 duplicated item(s) ignored.", "CURRENT.CAT"},
      // The sub-category's parent is neither ticked nor in the tree.
      {"sub-category alone", "OTHER.CAT", {"\\DRINKS\\JUICE"}, "1 item(s) and 1 categorie(s) added.",
       "MERGED_JUICE.CAT"},
      {"nothing ticked", "OTHER.CAT", {}, "0 item(s) and 0 categorie(s) added.", "CURRENT.CAT"},
      // A ".sub" (any letter case) is converted first.
      {"legacy file", "OLD.sub", {"\\FRUIT", "\\PETS"},
       "2 item(s) and 1 categorie(s) added.\r\n1 duplicated item(s) ignored.", "MERGED_SUB.CAT"},
  };
  for (const Case& c : cases) {
    Merge m;
    m.ticked = c.ticked;
    m.Run(m.Other(c.file));
    EXPECT_EQ(m.Messages().back(), std::string("info: ") + c.message) << c.name;
    EXPECT_EQ(test::ReadBytes(m.cat), Fixture(c.golden)) << c.name;
  }
}

TEST(DictionaryMerge, DuplicateLinesNameBothPlaces) {
  CategoryTree current, merged;
  current.SetLines(ReadTextLines(test::Fixture("dictionary_merge/CURRENT.CAT")), "c");
  merged.SetLines({"SNACKS", "\tFRUIT", "\t\tAPPLE (2)", "\tDOG (3)", "\tBREAD_CRUMB (1)"}, "m");
  const KnownEntries known(current.Lines());
  const MergeResult r = MergeCategories(current, merged, {"\\SNACKS", "\\SNACKS\\FRUIT"}, known);
  EXPECT_EQ(r.Duplicates, (std::vector<std::string>{"APPLE  in  \\SNACKS\\FRUIT  already in  \\FOOD\\FRUIT",
                                                     "DOG  in  \\SNACKS  already in  \\ANIMALS"}));
  EXPECT_EQ(r.EntriesAdded, 1u);
  EXPECT_EQ(r.CategoriesAdded, 1u);
  // A category line never counts as a known word.
  EXPECT_FALSE(known.Contains("FOOD"));
  EXPECT_TRUE(known.Contains("#FOOD"));
}

TEST(DictionaryMerge, AnItemTooDeepTakesBackWhatWasAdded) {
  // C255 lies at the deepest level a tree allows: an entry below it cannot
  // be added, after NEW and its entry were.
  std::vector<std::string> lines;
  for (int level = 0; level <= kMaxTreeDepth; ++level)
    lines.push_back(std::string(static_cast<size_t>(level), '\t') + "C" + std::to_string(level));
  CategoryTree current, merged;
  current.SetLines(lines, "c");
  current.SetFileState("c", false, false);
  merged.SetLines({"NEW", "\tX (1)", "C255", "\tY (1)"}, "m");
  const KnownEntries known(lines);
  EXPECT_THROW(MergeCategories(current, merged, {"\\NEW", "\\C255"}, known), CategoryTreeError);
  EXPECT_EQ(current.Lines(), lines);
  EXPECT_FALSE(current.Modified());
}

TEST(DictionaryMerge, TreeErrorsNameTheFilesOwnLine) {
  struct Case {
    const char* name;
    std::string text;
    const char* where;  // the message's start before the file name
  };
  const Case cases[] = {
      // Whole, the lines are a tree; without the entry line SUB is two
      // levels below A.
      {"X.CAT", "A\r\n\tW (1)\r\n\t\tSUB\r\n", "Line 3 of "},
      // Converted lines are not the file's: no number.
      {"X.SUB", "GOOD\tw\t1\r\n" + std::string(kMaxTreeLineLength + 1, 'L') + "\r\n", "A line of "},
  };
  for (const Case& c : cases) {
    test::TestFolders dirs;
    const fs::path file = dirs.Write(c.name, c.text);
    try {
      ReadMergeLines(file);
      ADD_FAILURE() << c.name << " was read";
    } catch (const CategoryTreeError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.where + file.string(), 0), 0u) << e.what();
    }
  }
}

TEST(DictionaryMerge, SelfCancelAndBadFilesChangeNothing) {
  Merge m;
  const std::string before = test::ReadBytes(m.cat);
  // The current dictionary through a symbolic link.
  const fs::path link = m.dirs.root() / "other/LINK.CAT";
  fs::create_directories(link.parent_path());
  fs::create_symlink(m.cat, link);
  m.Run(link);
  EXPECT_EQ(m.Messages().back(), "info: Cannot append a dictionary to itself!");
  EXPECT_EQ(m.selections, 0);

  // Cancel in the selection dialog.
  m.ticked.reset();
  m.Run(m.Other("OTHER.CAT"));
  EXPECT_EQ(m.selections, 1);
  EXPECT_EQ(m.Messages().back(), "open: ");

  // An indented first line: the message names the file and its line.
  m.ticked = Paths{"\\TOP"};
  const fs::path bad = m.Other("BAD.CAT");
  m.Run(bad);
  EXPECT_EQ(m.selections, 1);
  const std::string& error = m.Messages().back();
  EXPECT_EQ(error.rfind("error: ", 0), 0u) << error;
  EXPECT_NE(error.find("Line 1 of " + bad.string()), std::string::npos) << error;

  // A chosen file that cannot be read.
  m.Run(m.dirs.root() / "other/MISSING.CAT");
  EXPECT_EQ(m.Messages().back().rfind("error: ", 0), 0u);
  EXPECT_EQ(test::ReadBytes(m.cat), before);
  EXPECT_EQ(m.s.Tree.Lines(), ReadTextLines(m.cat));
  EXPECT_FALSE(m.s.State.RecountNeeded);
}

TEST(DictionaryMerge, UnwritableDictionaryKeepsTreeAndFile) {
  Merge m;
  const std::string before = test::ReadBytes(m.cat);
  fs::permissions(m.cat, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  m.ticked = Paths{"\\DRINKS", "\\DRINKS\\JUICE"};
  m.Run(m.Other("OTHER.CAT"));
  EXPECT_EQ(m.Messages().back().rfind("error: ", 0), 0u) << m.Messages().back();
  EXPECT_NE(m.Messages().back().find(m.cat.string()), std::string::npos) << m.Messages().back();
  // The message of what was added came first: the error takes it back.
  EXPECT_TRUE(m.Messages().back().ends_with("\r\nNothing was merged.")) << m.Messages().back();
  EXPECT_EQ(test::ReadBytes(m.cat), before);
  EXPECT_EQ(m.s.Tree.Lines(), ReadTextLines(m.cat));
  EXPECT_FALSE(m.s.State.RecountNeeded);
}

}  // namespace dictionary_merge_test
}  // namespace lexi
