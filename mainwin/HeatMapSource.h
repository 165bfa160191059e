#pragma once
// The heat map's table from the crosstab page: the counts of
// `CrosstabMatrix`, each group's total from `CrossGroupList` (its cases when
// "Case occurrence" is tabulated, else its words), the headings, the groups'
// names and, per row, the keyword with its slots 1, 2 and 5 of the keyword
// list (the map's own row orders read them; the list is never sorted).
#include "analysis/Crosstab.h"
#include "engine/WordLists.h"
#include "maps/HeatMap.h"

namespace lexi {

// The crosstab must be built (CrosstabMatrix set).
HeatMapInput HeatMapInputOf(const CrosstabState& crosstab, const StringList& keywordFreqList, bool caseOccurrence);

}  // namespace lexi
