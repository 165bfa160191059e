/*
 * Pure functions turn a CrosstabPageState into what the crosstab page offers: which buttons may
 * open, which option boxes show, what the display and table-sort boxes list and which item stays
 * chosen, and how keywords are ordered by the sort box's index. SortTableListChoice reuses
 * CrosstabOptionsVisibility, so the sort box gains "Statistic" only while a statistic or agreement
 * box is shown. No state is kept between calls.
 */
#include "mainwin/CrosstabPageRules.h"

#include "engine/NumberFormat.h"

namespace lexi {

bool VariablesChosen(const CrosstabPageState& s) {
  // Example: with CrossWithCount 6 the last item is index 5, so only index 5 with two or more text
  // variables counts; the index > 1 test keeps a two-item list from treating index 1 as
  // "<variables>".
  return s.TextVarCount > 1 && s.CrossWithIndex == s.CrossWithCount - 1 && s.CrossWithIndex > 1;
}

CrosstabButtonGates CrosstabButtonsEnabled(const CrosstabPageState& s, int gridRows, int gridColumns) {
  CrosstabButtonGates g;
  g.ChartRow = VariableButtonsEnabled(s);
  g.HeatBtn = g.ChartRow;
  g.ClassificationBtn = g.ChartRow && !VariablesChosen(s);
  // Rows are bounded inclusively and columns exclusively: 10,000 rows by 9,999 columns passes,
  // 10,000 by 10,000 fails.
  g.PCOChart = g.ChartRow && gridRows <= 10000 && gridColumns < 10000;
  // The reason is filled only while the row chart is on, so a large grid with no variable chosen
  // leaves it empty.
  if (g.ChartRow && !g.PCOChart)
    g.PCOChartWhy = "The correspondence plot takes a table of at most 10,000 rows and fewer than 10,000 columns; "
                    "this one has " + WithThousands(gridRows) + " rows and " + WithThousands(gridColumns) + " columns.";
  return g;
}

CrosstabOptionsShown CrosstabOptionsVisibility(const CrosstabPageState& s) {
  CrosstabOptionsShown v;
  v.Agreement = VariablesChosen(s);
  // Statistic and Agreement never show together; with index 0 or 1 neither shows.
  v.Statistic = s.CrossWithIndex > 1 && !v.Agreement;
  v.Probability = v.Statistic && s.StatType > 3;
  // StatType 3 shows Frequency (with keyword frequency) but not Probability; 4 and up can show
  // both.
  v.Frequency = v.Statistic && s.StatType >= 3 && s.ValueKind == kKeywordFrequency;
  return v;
}

ComboChoice DisplayStatChoice(const CrosstabPageState& s, int current, bool resetBeyondFourth) {
  ComboChoice c;
  c.Items = {"Count", "Row percent", "Column percent", "Total percent"};
  if (s.CrossVarCount > 0 && s.CrossWithIndex > 1 && s.ValueKind == kCaseOccurrence) {
    c.Items.push_back("Percent of cases");
    c.Items.push_back("Category percent");
  } else {
    c.Items.push_back("Percent of total words");
  }
  c.Index = current;
  // Example: current 5 against the five-item list falls back to 0; current 4 against the six-item
  // list stays 4 unless resetBeyondFourth.
  if (current < 0 || current >= static_cast<int>(c.Items.size()) || (resetBeyondFourth && current > 3)) c.Index = 0;
  return c;
}

ComboChoice SortTableListChoice(const CrosstabPageState& s, int current) {
  ComboChoice c;
  c.Items = {"Keyword", "Keyword frequency", "Case occurrence", "Dictionary order"};
  const CrosstabOptionsShown shown = CrosstabOptionsVisibility(s);
  // A shown statistic with StatType 0 adds no items; CrossWithIndex > 0 already follows from
  // Statistic.
  if (shown.Statistic && s.StatType > 0 && s.CrossWithIndex > 0) {
    c.Items.push_back("Statistic");
    c.Items.push_back("Probability");
  } else if (shown.Agreement && s.AgreeType > 0) {
    c.Items.push_back("Statistic");
  }
  // Example: "Probability" (5) chosen, then an agreement list of five items leaves 5 out of range,
  // so "Keyword" is chosen.
  c.Index = current >= 0 && current < static_cast<int>(c.Items.size()) ? current : 0;
  return c;
}

void SortKeywordList(StringList& keywords, int sortTableList) {
  switch (sortTableList) {
    case 1: keywords.SortByValue(1, false); break;
    case 2: keywords.SortByValue(2, false); break;
    case 3: keywords.SortByValue(5, true); break;
    case 4: keywords.SortByValue(3, true); break;
    case 5: keywords.SortByValue(4, true); break;
    // Index 0 and any value outside 1..5 sort by text.
    default: keywords.Sort(); break;
  }
}

}  // namespace lexi
