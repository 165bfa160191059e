// The list of overlaps on a session without a window: the rows a compile
// returns for "Cancel and review duplicates", and "Delete" on them against
// the dictionary file (compared with committed ".CAT" files).
#include "mainwin/OverlapList.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/DictionaryFiles.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/MainSession.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace overlap_list_test {

namespace fs = std::filesystem;

// PETS.CAT, typed in lower case: "dog" under pets and wild, "cat" under
// pets and garden; compiled at level 2 with full paths.
struct Dictionary {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  MainSession s{{}, dirs.folders, ui, dm};
  fs::path cat;
  CategoryTreeEditor editor{s};

  Dictionary() {
    cat = dirs.Write("dict/PETS.CAT", test::ReadBytes(test::Fixture("overlaps/PETS.CAT")));
    s.Options.ChangeL = cat.string();
    s.Options.SubstitutionActive = true;
    s.Options.IncludeLevel = 2;
    s.Options.Collapse = true;
    LoadCategoryTree(s.Tree, cat);
  }
  // The rows the compile lists after "Cancel and review duplicates".
  std::vector<OverlapRow> CompiledRows() {
    ui.Queue(1);
    const MainSession::TreeCompile c = s.CompileTree();
    EXPECT_TRUE(c.Cancelled);
    EXPECT_TRUE(c.Changes.ShowFirstPage);
    return c.Changes.OverlapRows;
  }
};

TEST(OverlapList, CompileListsEveryMemberWithItsCategory) {
  Dictionary d;
  const std::vector<OverlapRow> want{{"CAT", "ANIMALS/PETS", "\\ANIMALS\\pets\\cat (1)"},
                                     {"CAT", "PLANTS/GARDEN", "\\PLANTS\\garden\\cat (1)"},
                                     {"DOG", "ANIMALS/PETS", "\\ANIMALS\\pets\\dog (1)"},
                                     {"DOG", "ANIMALS/WILD", "\\ANIMALS\\wild\\dog (2)"}};
  std::vector<OverlapRow> rows = d.CompiledRows();
  // Members of a group come in the compiled list's order.
  std::sort(rows.begin(), rows.end(),
            [](const OverlapRow& a, const OverlapRow& b) { return a.Item + a.Category < b.Item + b.Category; });
  EXPECT_EQ(rows, want);
  // Cancel analysis lists nothing.
  d.ui.Queue(0);
  EXPECT_TRUE(d.s.CompileTree().Changes.OverlapRows.empty());
}

TEST(OverlapList, DeleteRemovesTheEntryOfTheRowsCategory) {
  Dictionary d;
  const std::vector<OverlapRow> rows = d.CompiledRows();
  const auto wild = std::find_if(rows.begin(), rows.end(),
                                 [](const OverlapRow& r) { return r.Item == "DOG" && r.Category == "ANIMALS/WILD"; });
  ASSERT_NE(wild, rows.end());
  d.s.State.RecountNeeded = false;
  d.ui.shown.clear();
  // "dog" of wild, not the first "dog" of the tree (under pets).
  EXPECT_TRUE(DeleteOverlap(d.s, d.editor, *wild));
  EXPECT_EQ(test::ReadBytes(d.cat), test::ReadBytes(test::Fixture("overlaps/PETS_WILD_DOG_DELETED.CAT")));
  EXPECT_TRUE(d.s.State.RecountNeeded);
  EXPECT_TRUE(d.ui.shown.empty());
  // Now nothing matches that row.
  EXPECT_FALSE(DeleteOverlap(d.s, d.editor, *wild));
  EXPECT_EQ(d.ui.shown, std::vector<std::string>{"info: Cannot resolve item path!"});
}

// A row names its dictionary line by the line's full path, as the tree's
// own texts spell it; the category shown plays no part.
TEST(OverlapList, FindingTakesTheRowsOwnLine) {
  Dictionary d;
  struct Case {
    OverlapRow row;
    bool found;
  };
  const Case cases[] = {
      {{"DOG", "ANIMALS/WILD", "\\ANIMALS\\wild\\dog (2)"}, true},
      {{"X", "Y", "\\PLANTS\\garden\\cat (1)"}, true},
      {{"DOG", "ANIMALS/WILD", "\\ANIMALS\\WILD\\DOG (2)"}, false},
      {{"DOG", "ANIMALS/WILD", "\\ANIMALS\\wild\\dog"}, false},
      {{"DOG", "ANIMALS/WILD", ""}, false},
  };
  for (const Case& c : cases) {
    const CategoryItem* found = FindOverlapItem(d.s.Tree, c.row);
    EXPECT_EQ(found ? found->FullPath() : "", c.found ? c.row.ItemPath : "") << c.row.ItemPath;
  }
  EXPECT_TRUE(OverlapDeleteEnabled(true, false));
  EXPECT_FALSE(OverlapDeleteEnabled(false, false));
  EXPECT_FALSE(OverlapDeleteEnabled(true, true));
}

// The paths of a dictionary file's lines, read back.
std::vector<std::string> PathsOfFile(const fs::path& file) {
  CategoryTree tree;
  LoadCategoryTree(tree, file);
  std::vector<std::string> paths;
  for (CategoryItem* it = tree.First(); it; it = CategoryTree::Next(it)) paths.push_back(it->FullPath());
  return paths;
}

const OverlapRow* RowOfLine(const std::vector<OverlapRow>& rows, const std::string& path) {
  for (const OverlapRow& r : rows)
    if (r.ItemPath == path) return &r;
  return nullptr;
}

// Rows of the tree as shown (the category is the displayed item) and rows
// of a category shortened with "..." are deleted like any other, and the
// dictionary is saved without their entry.
TEST(OverlapList, RowsAsShownAndOfShortenedCategoriesAreDeleted) {
  {
    Dictionary d;
    d.s.Options.AsShown = 1;
    for (CategoryItem* it = d.s.Tree.First(); it; it = CategoryTree::Next(it)) d.s.Tree.SetExpanded(it, true);
    const std::vector<OverlapRow> rows = d.CompiledRows();
    const OverlapRow* wild = RowOfLine(rows, "\\ANIMALS\\wild\\dog (2)");
    ASSERT_NE(wild, nullptr) << rows.size();
    EXPECT_EQ(wild->Category, "ANIMALS/WILD/DOG");  // the entry shown as its own category
    d.ui.shown.clear();
    EXPECT_TRUE(DeleteOverlap(d.s, d.editor, *wild));
    EXPECT_TRUE(d.ui.shown.empty()) << d.ui.shown[0];
    EXPECT_EQ(test::ReadBytes(d.cat), test::ReadBytes(test::Fixture("overlaps/PETS_WILD_DOG_DELETED.CAT")));
  }
  {
    Dictionary d;
    const std::string longName(90, 'w');
    d.dirs.Write("dict/PETS.CAT", "ANIMALS\r\n\tpets\r\n\t\tdog (1)\r\n\t" + longName + "\r\n\t\tdog (2)\r\n");
    LoadCategoryTree(d.s.Tree, d.cat);
    const std::vector<OverlapRow> rows = d.CompiledRows();
    const std::string longPath = "\\ANIMALS\\" + longName + "\\dog (2)";
    const OverlapRow* shortened = RowOfLine(rows, longPath);
    ASSERT_NE(shortened, nullptr) << rows.size();
    EXPECT_EQ(shortened->Category.rfind("...", 0), 0u) << shortened->Category;
    const OverlapRow row = *shortened;
    d.ui.shown.clear();
    EXPECT_TRUE(DeleteOverlap(d.s, d.editor, row));
    EXPECT_TRUE(d.ui.shown.empty()) << d.ui.shown[0];
    EXPECT_EQ(PathsOfFile(d.cat), (std::vector<std::string>{"\\ANIMALS", "\\ANIMALS\\pets", "\\ANIMALS\\pets\\dog (1)",
                                                           "\\ANIMALS\\" + longName}));
    // The row is stale now: it says so and the file stays.
    const std::string saved = test::ReadBytes(d.cat);
    EXPECT_FALSE(DeleteOverlap(d.s, d.editor, row));
    EXPECT_EQ(d.ui.shown, std::vector<std::string>{"info: Cannot resolve item path!"});
    EXPECT_EQ(test::ReadBytes(d.cat), saved);
  }
}

TEST(OverlapList, AFileThatCannotBeWrittenIsLeftAsItWas) {
  Dictionary d;
  const std::string before = test::ReadBytes(d.cat);
  fs::permissions(d.cat, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_FALSE(DeleteOverlap(d.s, d.editor, {"DOG", "ANIMALS/WILD", "\\ANIMALS\\wild\\dog (2)"}));
  ASSERT_EQ(d.ui.shown.size(), 1u);
  EXPECT_EQ(d.ui.shown[0].rfind("error: ", 0), 0u) << d.ui.shown[0];
  EXPECT_NE(d.ui.shown[0].find("PETS.CAT"), std::string::npos) << d.ui.shown[0];
  EXPECT_EQ(test::ReadBytes(d.cat), before);
  // The tree is as it was: the row still resolves.
  EXPECT_NE(FindOverlapItem(d.s.Tree, {"DOG", "ANIMALS/WILD", "\\ANIMALS\\wild\\dog (2)"}), nullptr);
}

}  // namespace overlap_list_test
}  // namespace lexi
