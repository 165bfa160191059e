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
  const std::vector<OverlapRow> want{
      {"CAT", "ANIMALS/PETS"}, {"CAT", "PLANTS/GARDEN"}, {"DOG", "ANIMALS/PETS"}, {"DOG", "ANIMALS/WILD"}};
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
  const auto wild = std::find(rows.begin(), rows.end(), OverlapRow{"DOG", "ANIMALS/WILD"});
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

TEST(OverlapList, FindingFoldsAsTheCompileDoes) {
  Dictionary d;
  struct Case {
    OverlapRow row;
    bool caseSensitive;
    const char* path;  // nothing found: empty
  };
  const Case cases[] = {
      {{"DOG", "ANIMALS/PETS"}, false, "\\ANIMALS\\pets\\dog (1)"},
      {{"DOG", "WILD"}, false, "\\ANIMALS\\wild\\dog (2)"},
      {{"CAT", "PLANTS/GARDEN"}, false, "\\PLANTS\\garden\\cat (1)"},
      // The category must be a whole level of the path.
      {{"DOG", "ILD"}, false, ""},
      {{"WOLF", "ANIMALS/PETS"}, false, ""},
      // A case-sensitive analysis lists the texts as typed.
      {{"dog", "ANIMALS/wild"}, true, "\\ANIMALS\\wild\\dog (2)"},
      {{"DOG", "ANIMALS/WILD"}, true, ""},
      // The entry is the text before " (", not a prefix of a longer word.
      {{"DO", "ANIMALS/PETS"}, false, ""},
  };
  for (const Case& c : cases) {
    const CategoryItem* found = FindOverlapItem(d.s.Tree, c.row, c.caseSensitive);
    EXPECT_EQ(found ? found->FullPath() : "", c.path) << c.row.Item << " " << c.row.Category;
  }
  EXPECT_TRUE(OverlapDeleteEnabled(true, false));
  EXPECT_FALSE(OverlapDeleteEnabled(false, false));
  EXPECT_FALSE(OverlapDeleteEnabled(true, true));
}

TEST(OverlapList, AFileThatCannotBeWrittenIsLeftAsItWas) {
  Dictionary d;
  const std::string before = test::ReadBytes(d.cat);
  fs::permissions(d.cat, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_FALSE(DeleteOverlap(d.s, d.editor, {"DOG", "ANIMALS/WILD"}));
  ASSERT_EQ(d.ui.shown.size(), 1u);
  EXPECT_EQ(d.ui.shown[0].rfind("error: ", 0), 0u) << d.ui.shown[0];
  EXPECT_NE(d.ui.shown[0].find("PETS.CAT"), std::string::npos) << d.ui.shown[0];
  EXPECT_EQ(test::ReadBytes(d.cat), before);
  // The tree is as it was: the row still resolves.
  EXPECT_NE(FindOverlapItem(d.s.Tree, {"DOG", "ANIMALS/WILD"}, false), nullptr);
}

}  // namespace overlap_list_test
}  // namespace lexi
