// The dictionary page's rules: the path edits' extension checks, the tree's
// pictures, and the viewer's states for each page, list and lock.
#include <gtest/gtest.h>

#include "mainwin/DictionaryPageRules.h"

namespace lexi {
namespace dictionary_page_rules_test {

// Each row runs its text through the check picked by "dictionary". A text with no extension gets
// an upper-case default appended: .CAT for the dictionary, .EXC for the exclusion list. An
// extension already there is kept as typed and matched without regard to case. The dictionary
// accepts .cat and .sub, and the exclusion list accepts only .exc.
TEST(DictionaryPageRules, ExtensionChecksOfBothEdits) {
  struct Case {
    const char* text;
    bool dictionary;
    const char* path;
    bool valid;
  };
  const Case cases[] = {
      {"/d/words", false, "/d/words.EXC", true},
      {"/d/words.exc", false, "/d/words.exc", true},
      {"/d/Words.Exc", false, "/d/Words.Exc", true},
      {"/d/words.cat", false, "/d/words.cat", false},
      {"/d.v2/words", false, "/d.v2/words.EXC", true},  // a dot in a folder is no extension
      {"/d/topics", true, "/d/topics.CAT", true},
      {"/d/topics.cat", true, "/d/topics.cat", true},
      {"/d/topics.SUB", true, "/d/topics.SUB", true},
      {"/d/topics.sub", true, "/d/topics.sub", true},
      {"x.txt", true, "x.txt", false},
      {"C:\\dict.d\\topics", true, "C:\\dict.d\\topics.CAT", true},
      {"/d/topics.exc", true, "/d/topics.exc", false},
  };
  for (const Case& c : cases) {
    // Labels every failure with the row's input text, so a broken row in the table can be found.
    SCOPED_TRACE(c.text);
    const PathCheck check = c.dictionary ? CheckDictionaryPath(c.text) : CheckExclusionPath(c.text);
    EXPECT_EQ(check.Path, c.path);
    EXPECT_EQ(check.Valid, c.valid);
  }
}

// SetLines builds the tree from text lines, where leading tabs give the depth. The "@" line
// becomes the second top-level item and is drawn with the rule picture. FOOD's children are FRUIT
// and MEAT, and FRUIT holds the APPLE entry.
TEST(DictionaryPageRules, ImagesOfTreeItems) {
  CategoryTree tree;
  // MEAT has no children, which is why expanding it still leaves the closed picture.
  tree.SetLines({"FOOD", "\tFRUIT", "\t\tAPPLE (1)", "\tMEAT", "@RULE [1]"}, "t");
  CategoryItem* food = tree.Top(0);
  CategoryItem* fruit = food->Child(0);
  CategoryItem* meat = food->Child(1);
  struct Case {
    CategoryItem* item;
    bool expanded;
    bool locked;
    int image;
  };
  const Case cases[] = {
      {food, false, false, kClosedCategoryImage},
      {food, true, false, kOpenCategoryImage},
      {food, true, true, kLockedCategoryImage},
      {meat, true, false, kClosedCategoryImage},  // expanded, but nothing to show
      {fruit->Child(0), false, false, kEntryImage},
      {fruit->Child(0), false, true, kEntryImage},
      {tree.Top(1), false, false, kRuleImage},
  };
  // The rows share one tree, so each row sets its own expanded state before asking for the picture
  // rather than inheriting the previous row's state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item->Text());
    tree.SetExpanded(c.item, c.expanded);
    // For a category, the locked picture only shows when it is expanded and locked. Entries get
    // kEntryImage whether or not the lock is set.
    EXPECT_EQ(TreeItemImage(*c.item, c.locked), c.image);
  }
}

// Starts from three exclusion words and five tree items. Each later step changes one field of the
// same input, so it keeps every earlier setting.
TEST(DictionaryPageRules, ExclusionPageHidesTheCategorizationCommands) {
  ViewerInput in;
  in.Page = kExclusionListPage;
  in.ExclusionCount = 3;
  in.TreeCount = 5;
  // DictNotebookPageChanged computes every viewer state from the input alone, so calling it again
  // after changing a field gives the new states.
  ViewerStates s = DictNotebookPageChanged(in);
  for (bool shown : {s.SuggestVisible, s.XmlVisible, s.OptionsVisible, s.MergeVisible, s.DragDropVisible,
                     s.CanSelectVisible, s.OverlapVisible, s.SortVisible})
    EXPECT_FALSE(shown);
  EXPECT_TRUE(s.AddEnabled && s.RemoveEnabled && s.EditEnabled && s.DragDropEnabled);
  // An empty list: nothing to remove or edit.
  in.ExclusionCount = 0;
  s = DictNotebookPageChanged(in);
  EXPECT_TRUE(s.AddEnabled);
  EXPECT_FALSE(s.RemoveEnabled || s.EditEnabled);
  // Locked against changes: no adding or editing, but "&Remove" follows
  // the list's words after the locks.
  in.ExclusionCount = 2;
  in.Locks.Exclusion = true;
  s = DictNotebookPageChanged(in);
  EXPECT_FALSE(s.AddEnabled || s.EditEnabled || s.DragDropEnabled);
  // UncheckDragDrop comes on together with the lock that turns drag-and-drop off.
  EXPECT_TRUE(s.UncheckDragDrop);
  EXPECT_TRUE(s.RemoveEnabled);
  // The categorization lock does not touch the exclusion page.
  in.Locks = {};
  in.Locks.Inclusion = true;
  EXPECT_TRUE(DictNotebookPageChanged(in).AddEnabled);
}

// In each row the item count and the inclusion lock decide the commands. Remove, edit and suggest
// need one item and sort needs two. The inclusion lock turns all of them off, together with add
// and drag-and-drop.
TEST(DictionaryPageRules, CategorizationPageStates) {
  struct Case {
    size_t items;
    bool inclusionLocked;
    bool add, remove, suggest, sort, dragDrop;
  };
  const Case cases[] = {
      {0, false, true, false, false, false, true},
      {1, false, true, true, true, false, true},
      {2, false, true, true, true, true, true},
      {2, true, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.items << " items, locked " << c.inclusionLocked);
    ViewerInput in;
    in.Page = kCategorizationPage;
    in.TreeCount = c.items;
    // A selection exists whenever there is an item, so the remove and edit columns depend on the
    // count alone.
    in.TreeSelected = c.items > 0;
    in.Locks.Inclusion = c.inclusionLocked;
    in.Locks.Exclusion = !c.inclusionLocked;  // the other page's lock changes nothing here
    const ViewerStates s = DictNotebookPageChanged(in);
    EXPECT_TRUE(s.SuggestVisible && s.XmlVisible && s.OptionsVisible && s.MergeVisible && s.DragDropVisible &&
                s.CanSelectVisible && s.OverlapVisible && s.SortVisible);
    EXPECT_EQ(s.AddEnabled, c.add);
    EXPECT_EQ(s.RemoveEnabled, c.remove);
    EXPECT_EQ(s.EditEnabled, c.remove);
    EXPECT_EQ(s.SuggestEnabled, c.suggest);
    EXPECT_EQ(s.SortEnabled, c.sort);
    EXPECT_EQ(s.DragDropEnabled, c.dragDrop);
    // Drag-and-drop is unchecked exactly when it is disabled.
    EXPECT_EQ(s.UncheckDragDrop, !c.dragDrop);
    // "Merge" also fills an empty dictionary; only the lock stops it.
    EXPECT_EQ(s.MergeEnabled, !c.inclusionLocked);
  }
}

// Each row pairs a DictionaryLocks member with the LockedControls member it must switch off. Some
// names differ between the two structs, such as ExcludeWord and ExcludeCName.
TEST(DictionaryPageRules, EachLockDisablesItsControls) {
  using L = DictionaryLocks;
  using C = LockedControls;
  struct Case {
    const char* name;
    // Member pointers let one loop set any lock and read any control through the same row.
    bool L::*lock;
    bool C::*control;
  };
  const Case cases[] = {
      {"Stemming", &L::Stemming, &C::Stemming},
      {"Exclusion list", &L::ExclusionList, &C::Exclusion},
      {"Level of analysis", &L::IncludeLevel, &C::IncludeLevel},
      {"Categories only", &L::CategoryOnly, &C::CatOnly},
      {"Overlap", &L::Overlap, &C::Overlap},
      {"Inclusion of numeric characters", &L::ProcessNumeric, &C::ProcessNumeric},
      {"Valid characters", &L::ValidChar, &C::ValidChar},
      {"Case sensitivity", &L::CaseSensitive, &C::CaseSensitive},
      {"Exclude words equal to category name", &L::ExcludeWord, &C::ExcludeCName},
  };
  // Both pages are run to show that the lock controls do not depend on the page shown.
  for (int page : {kExclusionListPage, kCategorizationPage}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " on page " << page);
      ViewerInput in;
      in.Page = page;
      // Two items in each list, so no command is turned off by an empty list.
      in.TreeCount = 2;
      in.ExclusionCount = 2;
      // Sets exactly one lock on a fresh input.
      in.Locks.*c.lock = true;
      ViewerStates s;
      LockComponents(in, s);
      // Only its own control goes off, and the viewer's commands stay on.
      for (const Case& other : cases) EXPECT_EQ(s.Controls.*other.control, other.control != c.control);
      EXPECT_TRUE(s.AddEnabled && s.RemoveEnabled && s.EditEnabled && s.SuggestEnabled && s.SortEnabled);
    }
  }
}

}  // namespace dictionary_page_rules_test
}  // namespace lexi
