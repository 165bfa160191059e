// The phrase page's rules: the cells and status of the phrase list, its
// sorts and filters, when a run compiles first, and the menu's enabling.
#include <gtest/gtest.h>

#include "mainwin/PhrasePageRules.h"
#include "tests/support/ScriptedUiServices.h"

namespace lexi {
namespace phrase_page_rules_test {

// Four rows with three numbers after each phrase. By the checks below, the first number is the
// frequency. The second is the number of cases, which column 3 shows as a percentage of CasesRead.
// The third is the length in words.
PhraseListState Sample() {
  PhraseListState list;
  list.CasesRead = 3;
  list.PctDecimals = 2;
  list.ListExists = true;
  list.Rows = {{"BIG DEAL", 4, 2, 2}, {"AN OLD MAN", 2, 2, 3}, {"OLD MAN AND SEA", 4, 1, 4}, {"ZEBRA RUN", 3, 3, 2}};
  return list;
}

// Gives the phrase column of each row in row order, so the result of a sort or a removal can be
// compared as one vector.
std::vector<std::string> Phrases(const PhraseListState& list) {
  std::vector<std::string> out;
  for (const PhraseItem& p : list.Rows) out.push_back(p.Phrase);
  return out;
}

TEST(PhrasePageRules, CellsAndStatus) {
  PhraseListState list = Sample();
  EXPECT_EQ(list.Cell(0, 0), "BIG DEAL");
  EXPECT_EQ(list.Cell(0, 1), "4");
  EXPECT_EQ(list.Cell(0, 2), "2");
  EXPECT_EQ(list.Cell(0, 3), "66.67%");  // 2 / 3 x 100
  // ZEBRA RUN is in all 3 cases read, so 3 / 3 gives 100.00%, with the two decimals taken from
  // PctDecimals.
  EXPECT_EQ(list.Cell(3, 3), "100.00%");
  // Column 4 is the third number, the length in words, not the frequency shown in column 1.
  EXPECT_EQ(list.Cell(0, 4), "2");
  EXPECT_EQ(list.RowCount(), 4);
  EXPECT_EQ(PhraseStatusText(list), "4 phrases");
  // No phrase left: one empty row, and 0 phrases (not 1).
  list.Rows.clear();
  EXPECT_EQ(list.RowCount(), 1);
  for (int c = 0; c < kPhraseGridColumns; ++c) EXPECT_EQ(list.Cell(0, c), "") << c;
  EXPECT_EQ(PhraseStatusText(list), "0 phrases");
}

// Each sort item orders a fresh Sample. Item 0 sorts by phrase, ascending. Items 1 to 3 sort by
// frequency, cases and length, descending. Rows with equal keys keep their Sample order: BIG DEAL
// stays before AN OLD MAN, both in 2 cases.
TEST(PhrasePageRules, SortsKeepEqualValuesInOrder) {
  struct Case {
    int sortItem;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {0, {"AN OLD MAN", "BIG DEAL", "OLD MAN AND SEA", "ZEBRA RUN"}},
      {1, {"BIG DEAL", "OLD MAN AND SEA", "ZEBRA RUN", "AN OLD MAN"}},  // 4, 4 keep their order
      {2, {"ZEBRA RUN", "BIG DEAL", "AN OLD MAN", "OLD MAN AND SEA"}},
      {3, {"OLD MAN AND SEA", "AN OLD MAN", "BIG DEAL", "ZEBRA RUN"}},  // by length
  };
  for (const Case& c : cases) {
    PhraseListState list = Sample();
    SortPhraseRowsBy(list, c.sortItem);
    EXPECT_EQ(Phrases(list), c.expected) << c.sortItem;
  }
  // A header click on "% CASES" sorts as the numbers without "%".
  PhraseListState list = Sample();
  // Column 3 sorts ascending here: 33.33, 66.67, 66.67, 100.00. The tie keeps BIG DEAL ahead of AN
  // OLD MAN. The order differs from sort item 3, which sorts by length.
  SortPhraseRows(list, 3, true);
  EXPECT_EQ(Phrases(list), (std::vector<std::string>{"OLD MAN AND SEA", "BIG DEAL", "AN OLD MAN", "ZEBRA RUN"}));
  EXPECT_EQ(PhraseGridSortFormat(0), GridSortFormat::Alphabetic);
  EXPECT_EQ(PhraseGridSortFormat(3), GridSortFormat::NumericWithoutPercent);
  EXPECT_EQ(PhraseGridSortFormat(4), GridSortFormat::Numeric);
}

TEST(PhrasePageRules, FiltersAndRowRemoval) {
  PhraseListState list = Sample();
  // Only AN OLD MAN has a frequency below 3, and the return value is the count removed.
  EXPECT_EQ(RemovePhrasesBelowFrequency(list, 3), 1);
  EXPECT_EQ(Phrases(list), (std::vector<std::string>{"BIG DEAL", "OLD MAN AND SEA", "ZEBRA RUN"}));
  // OLD MAN AND SEA, with 4 words, goes first. Then the two 2-word rows fall under 3, which
  // empties the list.
  EXPECT_EQ(RemovePhrasesLongerThan(list, 3), 1);
  EXPECT_EQ(RemovePhrasesShorterThan(list, 3), 2);
  EXPECT_TRUE(list.Rows.empty());
  EXPECT_EQ(PhraseStatusText(list), "0 phrases");
  list = Sample();
  // The indices name rows of the unsorted Sample. Rows 3 and 0 are removed once each, while the
  // repeated 0 and the out-of-range 17 remove nothing.
  RemovePhraseRows(list, {3, 0, 0, 17});
  EXPECT_EQ(Phrases(list), (std::vector<std::string>{"AN OLD MAN", "OLD MAN AND SEA"}));
}

TEST(PhrasePageRules, RunCompilesWhenTheListsMayBeStale) {
  struct Case {
    bool removeInCat, exclusion, recount, compiled, expected;
  };
  // The table expects a compile only where RemoveInCat or an active exclusion list is read, and
  // then either a recount is pending or CompileSerial is 0, meaning nothing has been compiled yet;
  // 7 is any earlier compile.
  const std::vector<Case> cases = {
      {true, false, true, true, true},     // RemoveInCat with a recount pending
      {true, false, false, true, false},
      {false, true, true, true, true},     // exclusion list edited since the count
      {false, true, false, false, true},   // nothing compiled yet
      {false, true, false, true, false},
      {false, false, true, false, false},  // nothing of the dictionaries is read
  };
  test::ScriptedUiServices ui;
  for (const Case& c : cases) {
    RunState state(ui);
    AnalysisOptions o;
    o.RemoveInCat = c.removeInCat;
    o.ExclusionActive = c.exclusion;
    state.RecountNeeded = c.recount;
    state.Dictionary.CompileSerial = c.compiled ? 7 : 0;
    EXPECT_EQ(PhraseRunNeedsCompile(o, state), c.expected)
        << c.removeInCat << c.exclusion << c.recount << c.compiled;
  }
}

TEST(PhrasePageRules, MenuAndEntries) {
  struct Case {
    bool inclusionLocked, exclusionLocked;
    PhraseMenuEnabled expected;
  };
  // ToCategorization follows the inclusion lock and ToExclusion follows the exclusion lock.
  // DragEditor is on only when neither list is locked.
  for (const Case& c : std::vector<Case>{{false, false, {true, true, true}},
                                         {true, false, {false, true, false}},
                                         {false, true, {true, false, false}},
                                         {true, true, {false, false, false}}}) {
    const PhraseMenuEnabled e = PhraseMenuRules(c.inclusionLocked, c.exclusionLocked);
    EXPECT_EQ(e.ToCategorization, c.expected.ToCategorization);
    EXPECT_EQ(e.ToExclusion, c.expected.ToExclusion);
    EXPECT_EQ(e.DragEditor, c.expected.DragEditor);
  }
  // The outer spaces are trimmed and each inner space becomes an underscore.
  EXPECT_EQ(PhraseEntryText("  OLD MAN AND  "), "OLD_MAN_AND");
}

}  // namespace phrase_page_rules_test
}  // namespace lexi
