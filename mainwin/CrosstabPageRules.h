#pragma once
// The Crosstab page's rules without the window: which option boxes are
// shown for the chosen "With:" item and statistic, which items the display
// and table-sort boxes offer, which choice they fall back to, and how the
// keyword list is ordered for the table's rows.
//
// The boxes' item lists follow the current choices whenever those change
// (the list offered always matches the state), and a choice that the new
// list no longer holds falls back to the first item.
#include <string>
#include <vector>

#include "engine/WordLists.h"

namespace lexi {

// Items of `TForm1.Lexitune`.
inline constexpr int kKeywordFrequency = 0;
inline constexpr int kCaseOccurrence = 1;

// What the page's rules read.
struct CrosstabPageState {
  int CrossWithIndex = 0;   // 0 "<other keywords>", 1 "<cases number>", 2.. variables, last "<variables>"
  int CrossWithCount = 2;   // items of `CrossWith`
  int CrossVarCount = 0;
  int TextVarCount = 1;
  int StatType = 0;         // `StatType` item
  int AgreeType = 0;        // `AgreeType` item
  int ValueKind = kKeywordFrequency;
};

// Visibility of the option boxes (each label goes with its box).
struct CrosstabOptionsShown {
  bool Statistic = false;    // "&Statistic:"
  bool Agreement = false;    // "Agreement:"
  bool Probability = false;  // "Probability:" with "&1 tail" and "&2 tails"
  bool Frequency = false;    // "Frequency:" with "Absolute" and "Relative"
};
CrosstabOptionsShown CrosstabOptionsVisibility(const CrosstabPageState& s);

// "<variables>" is chosen (several text variables, the last item).
bool VariablesChosen(const CrosstabPageState& s);
// The buttons that read the crosstab by a variable (row chart, heat map,
// classification) may open: a variable or "<variables>" is chosen.
inline bool VariableButtonsEnabled(const CrosstabPageState& s) { return s.CrossWithIndex > 1; }

// The buttons of the page that open windows on the crosstab.
struct CrosstabButtonGates {
  bool ChartRow = false;           // the row chart (and the menu item "Chart selected rows" shown)
  bool PCOChart = false;           // the correspondence plot
  bool HeatBtn = false;            // the heat map
  bool ClassificationBtn = false;  // classification
  // Why the correspondence plot is off while the row chart is on (the
  // table's size), empty otherwise.
  std::string PCOChartWhy;
};
// What is enabled for the chosen "With:" item and the grid's size (rows
// and columns of the grid, heading row and column 0 included): the row
// chart and heat map for a variable or "<variables>"; classification for a
// variable only (with "<variables>" every case's class would read "1");
// the correspondence plot with the row chart, for a grid of at most 10,000
// rows and fewer than 10,000 columns.
CrosstabButtonGates CrosstabButtonsEnabled(const CrosstabPageState& s, int gridRows, int gridColumns);
// An enabled button opens its window only on a complete crosstab that no
// pass is building.
inline bool CrosstabWindowMayOpen(bool crosstabReady, bool crosstabBusy) { return crosstabReady && !crosstabBusy; }

// A box's items and its chosen item.
struct ComboChoice {
  std::vector<std::string> Items;
  int Index = 0;
};

// `DisplayStat`: "Count", "Row percent", "Column percent", "Total percent",
// then "Percent of cases" and "Category percent" when a cross variable or
// "<variables>" is chosen with "Case occurrence", else "Percent of total
// words". resetBeyondFourth: the handler that changed the state drops a
// choice beyond the fourth item ("With:" set to an item below 2, or
// "Keyword frequency" tabulated), so "Count" is chosen.
ComboChoice DisplayStatChoice(const CrosstabPageState& s, int current, bool resetBeyondFourth);

// `SortTableList`: "Keyword", "Keyword frequency", "Case occurrence",
// "Dictionary order", then "Statistic" and "Probability" when a statistic
// is chosen and shown (or "Statistic" alone for an agreement). A choice the
// list no longer holds falls back to "Keyword".
ComboChoice SortTableListChoice(const CrosstabPageState& s, int current);

// Orders the keyword list by a `SortTableList` item: 0 by text, 1 slot 1
// descending, 2 slot 2 descending, 3 slot 5 ascending, 4 slot 3 ascending,
// 5 slot 4 ascending; equal values in keyword order.
void SortKeywordList(StringList& keywords, int sortTableList);

}  // namespace lexi
