// The frequency page's word commands without the window: the two popup
// menus' rules, the sorts of the table, and the commands that take words
// out of it.
#include "mainwin/FrequencyPageRules.h"

#include <gtest/gtest.h>

#include "analysis/Crosstab.h"
#include "engine/UiHelpers.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace frequency_page_rules_test {

using Texts = std::vector<std::string>;

TEST(WordMenuRules, TheSevenRulesByShowCategoryAndLocks) {
  using S = ShowMode;
  struct Case {
    WordMenuState s;
    // ToSubstitutionList, ToRemoveList, DragWordBtn, Remove, Temporarilyremove1, NotAva, Coderetrieval1
    bool e[7];
  };
  const Case cases[] = {
      // "Included", a plain keyword, categorization on, no lock, one row.
      {{S::Included, false, false, true, false, false, 1}, {true, true, false, true, true, true, true}},
      // "Included" and the word is a category: no adding it to the dictionary.
      {{S::Included, true, false, true, false, false, 1}, {false, true, false, true, true, true, true}},
      // "All", a word that is no category: no removal from the dictionary.
      {{S::All, false, false, true, false, false, 1}, {true, true, true, false, false, true, false}},
      // "Leftover", a category word, two rows: no key-word-in-context.
      {{S::Leftover, true, false, true, false, false, 2}, {true, true, true, true, false, false, true}},
      // "Add words with:" ticked lets the editor open on "Included".
      {{S::Included, false, true, true, false, false, 1}, {true, true, true, true, true, true, true}},
      // Categorization off: the editor too.
      {{S::Included, false, false, false, false, false, 0}, {true, true, true, true, true, true, true}},
      // The categorization lock alone.
      {{S::All, false, false, true, true, false, 1}, {false, true, true, false, false, true, false}},
      // The exclusion lock alone.
      {{S::All, false, false, true, false, true, 1}, {true, false, true, false, false, true, false}},
      // Both locks: no drag and drop, no dictionary change, no exclusion.
      {{S::All, false, true, false, true, true, 1}, {false, false, false, false, false, true, false}},
      {{S::Included, true, true, true, true, true, 3}, {false, false, false, false, true, false, true}},
  };
  for (const Case& c : cases) {
    const WordMenuEnabled e = WordMenuRules(c.s);
    const bool got[7] = {e.ToSubstitutionList, e.ToRemoveList, e.DragWordBtn, e.Remove,
                         e.Temporarilyremove1, e.NotAva,       e.Coderetrieval1};
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(got[i], c.e[i]) << "case " << (&c - cases) << " item " << i;
  }
}

TEST(FrequencyPageRules, TheTreeButtonSaysWhyItIsOff) {
  struct Case {
    bool byOptions, byCount;
    int64_t cases, keywords;
    const char* why;
  };
  const Case cases[] = {
      {true, true, 20000, 20000, ""},
      {false, true, 5, 5, "Off while \"Disable crosstab and cluster (faster)\" is ticked on the Options page."},
      {true, false, 12000, 10000,
       "Off after a count of 12,000 valid cases and 10,000 keywords: from 10,000 of both on they are too many to "
       "cluster. A count of fewer turns it on."},
      // Below the limit the count is pending (none yet, or the filter changed).
      {true, false, 12000, 9999, "Off until the words are counted (again): \"Recount\" turns it on."},
      {true, false, 0, 0, "Off until the words are counted (again): \"Recount\" turns it on."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TreeButtonDisabledReason(c.byOptions, c.byCount, c.cases, c.keywords), c.why) << c.why;
}

TEST(CrossMenuRules, VisibilityAndLocks) {
  struct Case {
    CrossMenuState s;
    bool visible, add, exclude, remove, drag;
  };
  const Case cases[] = {
      {{false, true, false, false}, false, true, true, true, false},
      {{true, true, false, false}, true, true, true, true, true},
      {{false, false, false, false}, true, true, true, true, true},
      {{true, true, true, false}, true, false, true, false, false},
      {{true, true, false, true}, true, true, false, true, true},
  };
  for (const Case& c : cases) {
    const CrossMenuShown m = CrossMenuRules(c.s);
    EXPECT_EQ(m.Addtoincluded1Visible, c.visible);
    EXPECT_EQ(m.Addtoincluded1, c.add);
    EXPECT_EQ(m.Toexclusionlist1, c.exclude);
    EXPECT_EQ(m.RemovefromInclusionlist1, c.remove);
    EXPECT_EQ(m.DragandDropEditor1, c.drag);
  }
}

TEST(FrequencyPageRules, SortColumnsFormatsAndNormItems) {
  EXPECT_EQ(WordSortColumn(0), 0);
  EXPECT_EQ(WordSortColumn(1), 1);
  EXPECT_EQ(WordSortColumn(2), 5);
  EXPECT_EQ(WordSortColumn(3), -1);
  EXPECT_EQ(WordSortColumn(4), -1);
  EXPECT_EQ(WordSortColumn(5), 8);  // the first norms item
  EXPECT_EQ(WordGridSortFormat(0), GridSortFormat::Alphabetic);
  EXPECT_EQ(WordGridSortFormat(1), GridSortFormat::Numeric);
  EXPECT_EQ(WordGridSortFormat(4), GridSortFormat::Numeric);
  EXPECT_EQ(WordGridSortFormat(2), GridSortFormat::NumericWithoutPercent);
  EXPECT_EQ(CrossGridSortFormat(0), GridSortFormat::Alphabetic);
  EXPECT_EQ(CrossGridSortFormat(1), GridSortFormat::NumericWithoutPercent);
  Texts items = {"Word", "Frequency", "Case occurrence", "Dictionary Order", "Word ending", "Norm", "Norm %"};
  RemoveNormItems(items);
  EXPECT_EQ(items, (Texts{"Word", "Frequency", "Case occurrence", "Dictionary Order", "Word ending"}));
}

TEST(FrequencyPageRules, TheTableSortsItsOwnRowsByTheFixedCollationAndByValue) {
  test::ScriptedUiServices ui;
  RunState s{ui};
  // Byte order would put "Banana" first and "\xC9CLAIR" last.
  const struct {
    const char* word;
    double freq;
  } words[] = {{"apple", 2}, {"Banana", 7}, {"cherry", 7}, {"\xC9" "CLAIR", 1}, {"zeta", 3}};
  for (const auto& w : words) {
    const int i = s.WordFreqList.Add(w.word);
    s.WordFreqList.SetValue(i, 1, w.freq);
    s.WordFreqList.SetValue(i, 2, 1);
  }
  s.Show = ShowMode::All;
  FillWordGrid(s);
  auto shown = [&] {
    Texts out;
    for (int r = 0; r < s.WordGrid.RowCount(); ++r) out.push_back(s.WordGrid.Cell(s, r, 0));
    return out;
  };
  SortWordGrid(s, 1, false);
  EXPECT_EQ(shown(), (Texts{"Banana", "cherry", "zeta", "apple", "\xC9" "CLAIR"}));
  SortWordGrid(s, 0, true);
  EXPECT_EQ(shown(), (Texts{"apple", "Banana", "cherry", "\xC9" "CLAIR", "zeta"}));
  SortWordGrid(s, 0, false);
  EXPECT_EQ(shown(), (Texts{"zeta", "\xC9" "CLAIR", "cherry", "Banana", "apple"}));
}

TEST(FrequencyPageRules, ExclusionFileGetsTheWordsItDoesNotCoverYet) {
  test::TestFolders t;
  test::ScriptedUiServices ui;
  RunState s{ui};
  const auto file = t.Write("Study.EXC", "THE\r\nA*\r\n");
  const Texts lines =
      AddWordsToExclusionFile(s, {"ZEBRA", "ABOUT", "THE", "MOUSE"}, file.string(), false);
  EXPECT_EQ(lines, (Texts{"A*", "MOUSE", "THE", "ZEBRA"}));
  EXPECT_EQ(test::ReadBytes(file), "A*\r\nMOUSE\r\nTHE\r\nZEBRA\r\n");
  EXPECT_TRUE(s.RecountNeeded);

  RunState fresh{ui};
  EXPECT_THROW(AddWordsToExclusionFile(fresh, {"ZEBRA"}, "", false), FileError);
  EXPECT_FALSE(fresh.RecountNeeded);
}

}  // namespace frequency_page_rules_test
}  // namespace lexi
