// The Crosstab page's rules: boxes shown, items offered, fallbacks, and the
// order of the table's rows.
#include "mainwin/CrosstabPageRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lexi {
namespace crosstab_page_rules_test {

// Two cross variables and two text variables: items 0 "<other keywords>",
// 1 "<cases number>", 2 and 3 the variables, 4 "<variables>".
CrosstabPageState TwoByTwo(int crossWith, int statType = 0, int valueKind = kKeywordFrequency) {
  return CrosstabPageState{crossWith, 5, 2, 2, statType, 0, valueKind};
}

TEST(CrosstabPageRules, VisibilityOfTheOptionBoxes) {
  struct Case {
    CrosstabPageState state;
    bool statistic, agreement, probability, frequency, buttons;
  };
  const Case cases[] = {
      {TwoByTwo(0, 5), false, false, false, false, false},  // "<other keywords>"
      {TwoByTwo(1, 5), false, false, false, false, false},  // "<cases number>"
      {TwoByTwo(2, 0), true, false, false, false, true},
      {TwoByTwo(2, 2), true, false, false, false, true},    // chi-square family: no tails
      {TwoByTwo(3, 3), true, false, false, true, true},     // F: frequency kind
      {TwoByTwo(3, 4), true, false, true, true, true},      // Tau-a on: tails
      {TwoByTwo(2, 5, kCaseOccurrence), true, false, true, false, true},
      {TwoByTwo(4, 5), false, true, false, false, true},    // "<variables>": agreement instead
      // One text variable: the last item is a variable, not "<variables>".
      {CrosstabPageState{3, 4, 2, 1, 12, 0, kKeywordFrequency}, true, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "with " << c.state.CrossWithIndex << " stat " << c.state.StatType);
    const CrosstabOptionsShown v = CrosstabOptionsVisibility(c.state);
    EXPECT_EQ(v.Statistic, c.statistic);
    EXPECT_EQ(v.Agreement, c.agreement);
    EXPECT_EQ(v.Probability, c.probability);
    EXPECT_EQ(v.Frequency, c.frequency);
    EXPECT_EQ(VariableButtonsEnabled(c.state), c.buttons);
  }
}

TEST(CrosstabPageRules, DisplayItemsFollowTheValueKindAndTheVariable) {
  const std::vector<std::string> words = {"Count", "Row percent", "Column percent", "Total percent",
                                          "Percent of total words"};
  const std::vector<std::string> cases = {"Count", "Row percent", "Column percent", "Total percent",
                                          "Percent of cases", "Category percent"};
  // "Case occurrence" by a variable: two items in place of the fifth.
  ComboChoice c = DisplayStatChoice(TwoByTwo(2, 0, kCaseOccurrence), 5, false);
  EXPECT_EQ(c.Items, cases);
  EXPECT_EQ(c.Index, 5);
  // Back to "Keyword frequency": five items, "Count" chosen.
  c = DisplayStatChoice(TwoByTwo(2, 0, kKeywordFrequency), 5, true);
  EXPECT_EQ(c.Items, words);
  EXPECT_EQ(c.Index, 0);
  // "Percent of total words" kept while only the variable changes...
  EXPECT_EQ(DisplayStatChoice(TwoByTwo(3), 4, false).Index, 4);
  // ...but dropped when "With:" goes below 2 (the handler's reset).
  EXPECT_EQ(DisplayStatChoice(TwoByTwo(1), 4, true).Index, 0);
  EXPECT_EQ(DisplayStatChoice(TwoByTwo(1), 3, true).Index, 3);
  // By the cases or without cross variables there is no "Percent of cases".
  EXPECT_EQ(DisplayStatChoice(TwoByTwo(1, 0, kCaseOccurrence), 0, false).Items, words);
  EXPECT_EQ(DisplayStatChoice(CrosstabPageState{4, 5, 0, 3, 0, 0, kCaseOccurrence}, 0, false).Items.size(), 5u);
}

TEST(CrosstabPageRules, SortItemsOfferTheStatisticOnlyWhenOneIsShown) {
  const std::vector<std::string> four = {"Keyword", "Keyword frequency", "Case occurrence", "Dictionary order"};
  std::vector<std::string> six = four;
  six.push_back("Statistic");
  six.push_back("Probability");
  EXPECT_EQ(SortTableListChoice(TwoByTwo(2, 5), 5).Items, six);
  EXPECT_EQ(SortTableListChoice(TwoByTwo(2, 5), 5).Index, 5);
  // No statistic, or none shown: the "Statistic" sort falls back to "Keyword".
  for (const CrosstabPageState& s : {TwoByTwo(2, 0), TwoByTwo(1, 5), TwoByTwo(0, 5)}) {
    const ComboChoice c = SortTableListChoice(s, 4);
    EXPECT_EQ(c.Items, four);
    EXPECT_EQ(c.Index, 0);
  }
  EXPECT_EQ(SortTableListChoice(TwoByTwo(2, 0), 2).Index, 2);
  // An agreement by the text variables adds the statistic alone.
  CrosstabPageState agreement = TwoByTwo(4);
  agreement.AgreeType = 2;
  EXPECT_EQ(SortTableListChoice(agreement, 0).Items.size(), 5u);
}

TEST(CrosstabPageRules, KeywordListOrders) {
  FastStringList list;
  // keyword, frequency, cases, statistic, P, dictionary order
  struct Row {
    const char* word;
    double slots[5];
  };
  const Row rows[] = {{"DOG", {5, 2, 3000, 20, 3}},
                      {"ANT", {5, 4, -2000, 10, 1}},
                      {"CAT", {9, 2, 3000, 30, 2}}};
  for (const Row& r : rows) {
    const int i = list.Add(r.word);
    for (int slot = 1; slot <= 5; ++slot) list.SetValue(i, slot, r.slots[slot - 1]);
  }
  const std::vector<std::vector<std::string>> expected = {
      {"ANT", "CAT", "DOG"},  // keyword
      {"CAT", "ANT", "DOG"},  // frequency descending, ties by keyword
      {"ANT", "CAT", "DOG"},  // cases descending, ties by keyword
      {"ANT", "CAT", "DOG"},  // dictionary order
      {"ANT", "CAT", "DOG"},  // statistic ascending, ties by keyword
      {"ANT", "DOG", "CAT"},  // probability ascending
  };
  for (int sort : {5, 1, 4, 2, 0, 3}) {
    SortKeywordList(list, sort);
    EXPECT_EQ(list.Lines(), expected[static_cast<size_t>(sort)]) << sort;
  }
}


TEST(CrosstabPageRules, GatesOfTheWindowButtons) {
  struct Case {
    CrosstabPageState state;
    int rows, columns;
    bool chart, plot, heat, classification;
  };
  const Case cases[] = {
      {TwoByTwo(0), 10, 5, false, false, false, false},         // "<other keywords>"
      {TwoByTwo(1), 10, 5, false, false, false, false},         // "<cases number>"
      {TwoByTwo(2), 10, 5, true, true, true, true},
      {TwoByTwo(4), 10, 5, true, true, true, false},            // "<variables>"
      {TwoByTwo(3), 10000, 9999, true, true, true, true},       // the plot's limits
      {TwoByTwo(3), 10001, 5, true, false, true, true},
      {TwoByTwo(3), 10, 10000, true, false, true, true},
      // One text variable: the last item is a variable.
      {CrosstabPageState{3, 4, 2, 1, 0, 0, kKeywordFrequency}, 10, 5, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "with " << c.state.CrossWithIndex << " grid " << c.rows << "x" << c.columns);
    const CrosstabButtonGates g = CrosstabButtonsEnabled(c.state, c.rows, c.columns);
    EXPECT_EQ(g.ChartRow, c.chart);
    EXPECT_EQ(g.PCOChart, c.plot);
    EXPECT_EQ(g.HeatBtn, c.heat);
    EXPECT_EQ(g.ClassificationBtn, c.classification);
    // Only a plot off by the table's size says why.
    EXPECT_EQ(g.PCOChartWhy.empty(), c.plot || !c.chart);
  }
  EXPECT_EQ(CrosstabButtonsEnabled(TwoByTwo(3), 10001, 5).PCOChartWhy,
            "The correspondence plot takes a table of at most 10,000 rows and fewer than 10,000 columns; this one "
            "has 10,001 rows and 5 columns.");
  EXPECT_TRUE(CrosstabWindowMayOpen(true, false));
  EXPECT_FALSE(CrosstabWindowMayOpen(true, true));
  EXPECT_FALSE(CrosstabWindowMayOpen(false, false));
}

}  // namespace crosstab_page_rules_test
}  // namespace lexi
