/*
 * Tests CategoryTree, which holds a category file as tab-indented lines, each leading tab being
 * one level. Every item gets a level, a backslash path from the root, a kind, and check and
 * expansion states. Edits go through the tree so that it keeps rows, counts and the Modified flag
 * right, and it tells an observer about them in the begin and end pairs an item model expects. Bad
 * lines make SetLines throw CategoryTreeError naming the file and line, and they leave the tree
 * empty.
 */
#include "engine/CategoryTree.h"

#include <gtest/gtest.h>

namespace lexi {
namespace category_tree_test {

using Lines = std::vector<std::string>;

// Two top categories; the tabs on each line give its level, and the line starting with @ is
// expected to be a rule.
const Lines kTreeSample = {
    "ANIMALS", "\tDOMESTIC", "\t\tCAT (1)", "\t\t@PETS [CAT\xA0OR\xA0""DOG\xA0/S] (1)", "\tWILD", "\t\tLION (1)",
    "COLOURS", "\tRED (1)",
};

TEST(CategoryTree, LinesGiveLevelsPathsAndKinds) {
  CategoryTree tree;
  // Loading makes the first item the selection and leaves the tree unmodified.
  tree.SetLines(kTreeSample, "sample.cat");
  EXPECT_EQ(tree.Lines(), kTreeSample);
  EXPECT_EQ(tree.Count(), kTreeSample.size());
  EXPECT_EQ(tree.TopCount(), 2u);
  EXPECT_FALSE(tree.Modified());

  auto items = tree.Items();
  ASSERT_EQ(items.size(), kTreeSample.size());
  EXPECT_EQ(tree.Selected(), items[0]);
  struct Row {
    int level;
    const char* fullPath;
    const char* itemPath;
    CategoryItemKind kind;
  };
  // Expected values for each item in line order; the item path is the parent's full path, or a
  // lone backslash for a top item.
  const Row rows[] = {
      {0, "\\ANIMALS", "\\", CategoryItemKind::Category},
      {1, "\\ANIMALS\\DOMESTIC", "\\ANIMALS", CategoryItemKind::Category},
      {2, "\\ANIMALS\\DOMESTIC\\CAT (1)", "\\ANIMALS\\DOMESTIC", CategoryItemKind::Entry},
      {2, "\\ANIMALS\\DOMESTIC\\@PETS [CAT\xA0OR\xA0""DOG\xA0/S] (1)", "\\ANIMALS\\DOMESTIC", CategoryItemKind::Rule},
      {1, "\\ANIMALS\\WILD", "\\ANIMALS", CategoryItemKind::Category},
      {2, "\\ANIMALS\\WILD\\LION (1)", "\\ANIMALS\\WILD", CategoryItemKind::Entry},
      {0, "\\COLOURS", "\\", CategoryItemKind::Category},
      {1, "\\COLOURS\\RED (1)", "\\COLOURS", CategoryItemKind::Entry},
  };
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i]->Level(), rows[i].level);
    EXPECT_EQ(items[i]->FullPath(), rows[i].fullPath);
    EXPECT_EQ(GetTreeItemPath(*items[i]), rows[i].itemPath);
    EXPECT_EQ(items[i]->Kind(), rows[i].kind);
    EXPECT_TRUE(items[i]->Checked());
    EXPECT_FALSE(items[i]->Expanded());
    EXPECT_EQ(tree.FindByPath(rows[i].fullPath), items[i]);
  }
  EXPECT_EQ(items[0]->Parent(), nullptr);
  EXPECT_EQ(items[2]->Parent(), items[1]);
  // Index is the position among siblings: WILD is the second child of ANIMALS.
  EXPECT_EQ(items[4]->Index(), 1u);
  // FindByPath needs the exact full path, so a path that skips a level finds nothing.
  EXPECT_EQ(tree.FindByPath("\\ANIMALS\\CAT (1)"), nullptr);

  // Displayed: every ancestor expanded.
  EXPECT_FALSE(items[2]->Displayed());
  tree.SetExpanded(items[0], true);
  // DOMESTIC is still collapsed, so CAT stays hidden.
  EXPECT_FALSE(items[2]->Displayed());
  tree.SetExpanded(items[1], true);
  EXPECT_TRUE(items[2]->Displayed());
  EXPECT_FALSE(tree.Modified());  // the file holds neither checks nor expansion
}

// Records what an item model would be told.
struct TreeChangeRecorder : CategoryTreeObserver {
  std::vector<std::string> log;
  // A null parent stands for the top level.
  static std::string Name(CategoryItem* p) { return p ? p->Text() : "top"; }
  void BeginReset() override { log.push_back("reset"); }
  void EndReset() override { log.push_back("/reset"); }
  void BeginInsert(CategoryItem* parent, size_t row) override {
    log.push_back("insert " + Name(parent) + " " + std::to_string(row));
  }
  void EndInsert() override { log.push_back("/insert"); }
  void BeginRemove(CategoryItem* parent, size_t row) override {
    log.push_back("remove " + Name(parent) + " " + std::to_string(row));
  }
  void EndRemove() override { log.push_back("/remove"); }
  void ItemChanged(CategoryItem* item) override { log.push_back("changed " + item->Text()); }
};

TEST(CategoryTree, EditingKeepsRowsCountsAndTellsTheObserver) {
  CategoryTree tree;
  TreeChangeRecorder rec;
  tree.SetObserver(&rec);
  tree.SetLines(kTreeSample, "sample.cat");
  CategoryItem* animals = tree.Top(0);
  CategoryItem* wild = animals->Child(1);

  // Inserting at row 1 shifts WILD to index 2 and is reported as one insert pair under ANIMALS.
  CategoryItem* farm = tree.InsertChild(animals, 1, "FARM");
  EXPECT_EQ(farm->Index(), 1u);
  EXPECT_EQ(wild->Index(), 2u);
  EXPECT_EQ(farm->Level(), 1);
  // FARM has no children yet, so the new child goes in at row 0.
  tree.AddChild(farm, "COW (1)");
  EXPECT_EQ(tree.Count(), kTreeSample.size() + 2);
  EXPECT_TRUE(tree.Modified());

  tree.SetSelected(wild->Child(0));
  // WILD sits at row 2 after the insert; removing it takes its child and the selection along,
  // bringing Count back to 8.
  tree.Remove(wild);
  EXPECT_EQ(tree.Selected(), nullptr);  // the selection went with its branch
  EXPECT_EQ(tree.Count(), kTreeSample.size());
  tree.SetText(tree.Top(1), "COLORS");
  // The first uncheck changes the item and sends a notice; SetText sent the other changed entry.
  tree.SetChecked(tree.Top(1), false);
  tree.SetChecked(tree.Top(1), false);  // no change, no notice

  // The saved lines keep the insert, removal and rename but hold no checks.
  EXPECT_EQ(tree.Lines(), (Lines{"ANIMALS", "\tDOMESTIC", "\t\tCAT (1)", "\t\t@PETS [CAT\xA0OR\xA0""DOG\xA0/S] (1)",
                                 "\tFARM", "\t\tCOW (1)", "COLORS", "\tRED (1)"}));
  EXPECT_EQ(rec.log, (Lines{"reset", "/reset", "insert ANIMALS 1", "/insert", "insert FARM 0", "/insert",
                            "remove ANIMALS 2", "/remove", "changed COLORS", "changed COLORS"}));
  tree.Clear();
  EXPECT_TRUE(tree.Empty());
  EXPECT_EQ(tree.Count(), 0u);
  EXPECT_EQ(tree.First(), nullptr);
}

TEST(CategoryTree, BadLinesAreRefusedWithFileAndLine) {
  std::string longLine(kMaxTreeLineLength + 1, 'A');
  Lines deep;
  // Each line is one level deeper, from 0 to kMaxTreeDepth + 1 tabs, so only the last line is too
  // deep.
  for (int d = 0; d <= kMaxTreeDepth + 1; ++d) deep.push_back(std::string(static_cast<size_t>(d), '\t') + "X");
  struct Case {
    const char* name;
    Lines lines;
    const char* message;
  };
  const Case cases[] = {
      {"indented first line", {"\tCAT (1)"}, "Line 1 of d.cat begins with a TAB"},
      {"jump of two levels", {"A", "\tB", "\t\t\tC (1)"}, "Line 3 of d.cat is 2 levels deeper than the line above it"},
      {"line too long", {"A", "\t" + longLine}, "Line 2 of d.cat is too long (4098 characters; at most 4096"},
      {"zero byte", {"A", std::string("\tB\0\0", 4)}, "Line 2 of d.cat holds a zero byte"},
      {"too deep", deep, "Line 257 of d.cat is more than 255 levels deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CategoryTree tree;
    // A loaded tree, to show that a refused load empties it instead of keeping the old lines.
    tree.SetLines({"OLD"}, "old.cat");
    try {
      tree.SetLines(c.lines, "d.cat");
      ADD_FAILURE() << "no error";
    } catch (const CategoryTreeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_TRUE(tree.Empty());
    EXPECT_EQ(tree.Count(), 0u);
  }
  // The limits themselves are fine.
  CategoryTree tree;
  // One tab plus kMaxTreeLineLength - 1 letters is exactly the limit.
  Lines ok = {"A", "\t" + std::string(kMaxTreeLineLength - 1, 'B')};
  // Without its last line the deep list stops at kMaxTreeDepth tabs, which is accepted and saved
  // back unchanged.
  deep.pop_back();
  EXPECT_NO_THROW(tree.SetLines(ok, "ok.cat"));
  EXPECT_NO_THROW(tree.SetLines(deep, "deep.cat"));
  EXPECT_EQ(tree.Lines(), deep);
}

}  // namespace category_tree_test
}  // namespace lexi
