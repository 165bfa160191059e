#include "mainwin/HeatMapSource.h"

#include "engine/UiHelpers.h"

namespace lexi {

HeatMapInput HeatMapInputOf(const CrosstabState& crosstab, const StringList& keywords, bool caseOccurrence) {
  const CrosstabTable& table = *crosstab.CrosstabMatrix;
  const TS_StringList& groups = crosstab.CrossGroupList;
  HeatMapInput in;
  in.rows = table.RowCount();
  in.cols = table.Cols();
  in.caseOccurrence = caseOccurrence;
  in.counts.assign(static_cast<size_t>(in.rows) * static_cast<size_t>(in.cols), 0.0);
  for (int r = 1; r <= in.rows; ++r) {
    double* row = in.counts.data() + static_cast<size_t>(r - 1) * static_cast<size_t>(in.cols);
    for (const CrosstabCell& cell : table.Row(r)) row[cell.col - 1] = cell.value;
    // The rows follow the keyword list as the table was built.
    const std::string& keyword = crosstab.RowLabels()[static_cast<size_t>(r - 1)];
    in.keywords.push_back(keyword);
    const int at =
        r - 1 < keywords.Count() && keywords.Strings(r - 1) == keyword ? r - 1 : keywords.IndexOf(keyword);
    in.keywordSlots.push_back({keywords.GetValue(at, 1), keywords.GetValue(at, 2), keywords.GetValue(at, 5)});
  }
  for (int c = 1; c <= in.cols; ++c) {
    const bool listed = c - 1 < groups.Count();
    in.totals.push_back(listed ? groups.GetValue(c - 1, caseOccurrence ? 1 : 5) : 0.0);
    in.headings.push_back(crosstab.CellText(0, c));
    // The heading is the group's label (the text variable's name for the
    // variables), which every column item names, not the stored code.
    in.groupNames.push_back(TrimSpaces(in.headings.back()));
  }
  return in;
}

}  // namespace lexi
