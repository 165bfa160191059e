/*
 * Builds what the phrase grid shows and changes it in place: the text of each cell, numeric and
 * text sorts, the count filters, removal of chosen rows, whether a run compiles the dictionaries
 * first, and which menu commands are enabled. Numeric sorts compare through NumericValue, and the
 * three count filters share RemoveWhere, which reports how many rows went. Every sort and removal
 * rewrites Rows, which Cell reads, so the grid's next paint shows the change.
 */
#include "mainwin/PhrasePageRules.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "engine/NumberFormat.h"
#include "engine/Tokenizer.h"
#include "engine/UiHelpers.h"

namespace lexi {
namespace phrase_page_rules {

// The value a numeric column sorts by.
int64_t NumericValue(const PhraseItem& p, int64_t casesRead, int column) {
  switch (column) {
    case 1: return p.Frequency;
    case 2: return p.Cases;
    // The percentage grows with the cases (one denominator for all rows).
    case 3: return casesRead > 0 ? p.Cases : 0;
    // Column 4, and any other column number, sorts by Length.
    default: return p.Length;
  }
}

// Counts the removed rows as the drop in size, so the caller learns how many rows went without
// counting them itself.
int RemoveWhere(PhraseListState& list, const std::function<bool(const PhraseItem&)>& goes) {
  const size_t before = list.Rows.size();
  std::erase_if(list.Rows, goes);
  return static_cast<int>(before - list.Rows.size());
}

}  // namespace phrase_page_rules

std::string PhraseListState::Cell(int row, int column) const {
  // A row out of range, including row 0 of an empty list, gives empty text; this is how the one
  // placeholder row shows blank cells.
  if (row < 0 || row >= static_cast<int>(Rows.size())) return {};
  const PhraseItem& p = Rows[static_cast<size_t>(row)];
  switch (column) {
    case 0: return p.Phrase;
    case 1: return std::to_string(p.Frequency);
    case 2: return std::to_string(p.Cases);
    case 3: {
      // For example, Cases 3, CasesRead 40 and PctDecimals 1 give 7.5 and then "7.5%". With no
      // cases read the percentage is 0, so there is no division by zero.
      const double pct = CasesRead > 0 ? static_cast<double>(p.Cases) / static_cast<double>(CasesRead) * 100.0 : 0.0;
      return FormatFixed(pct, PctDecimals) + "%";
    }
    case 4: return std::to_string(p.Length);
    default: return {};
  }
}

// Counts Rows rather than RowCount, so the placeholder row of an empty list gives "0 phrases".
std::string PhraseStatusText(const PhraseListState& list) { return std::to_string(list.Rows.size()) + " phrases"; }

bool PhraseRunNeedsCompile(const AnalysisOptions& options, const RunState& state) {
  if (options.RemoveInCat && state.RecountNeeded) return true;
  // The exclusion list compiles even without a pending recount when CompileSerial is 0, that is,
  // when nothing has been compiled yet.
  return options.ExclusionActive && (state.RecountNeeded || state.Dictionary.CompileSerial == 0);
}

GridSortFormat PhraseGridSortFormat(int column) {
  if (column == 0) return GridSortFormat::Alphabetic;
  return column == 3 ? GridSortFormat::NumericWithoutPercent : GridSortFormat::Numeric;
}

// Column 0 uses the text collation. The other columns use a stable sort, where descending order
// comes from the x > y test, so equal values keep their current order.
void SortPhraseRows(PhraseListState& list, int column, bool ascending) {
  if (column == 0) {
    SortPhrasesByText(list.Rows, ascending);
    return;
  }
  const int64_t casesRead = list.CasesRead;
  std::stable_sort(list.Rows.begin(), list.Rows.end(), [&](const PhraseItem& a, const PhraseItem& b) {
    const int64_t x = phrase_page_rules::NumericValue(a, casesRead, column);
    const int64_t y = phrase_page_rules::NumericValue(b, casesRead, column);
    return ascending ? x < y : x > y;
  });
}

void SortPhraseRowsBy(PhraseListState& list, int sortItem) {
  // The sort box has no percentage item, so item 3 ("Phrase length") maps to column 4. An item out
  // of range falls back to column 0, and only column 0 sorts ascending.
  static constexpr int kColumns[] = {0, 1, 2, 4};
  const int column = sortItem >= 0 && sortItem < 4 ? kColumns[sortItem] : 0;
  SortPhraseRows(list, column, column == 0);
}

int RemovePhrasesBelowFrequency(PhraseListState& list, int minFrequency) {
  // The bound itself is kept: with a minimum of 2, a phrase of frequency 2 stays.
  return phrase_page_rules::RemoveWhere(list, [&](const PhraseItem& p) { return p.Frequency < minFrequency; });
}

int RemovePhrasesShorterThan(PhraseListState& list, int minWords) {
  return phrase_page_rules::RemoveWhere(list, [&](const PhraseItem& p) { return p.Length < minWords; });
}

int RemovePhrasesLongerThan(PhraseListState& list, int maxWords) {
  return phrase_page_rules::RemoveWhere(list, [&](const PhraseItem& p) { return p.Length > maxWords; });
}

void RemovePhraseRows(PhraseListState& list, const std::vector<int>& rows) {
  // Rows are first marked and then compacted in one pass, so every index refers to a position
  // before any removal. With 5 rows, {3, 1, 3} removes rows 1 and 3 and keeps 0, 2 and 4 in order;
  // a duplicate index is harmless.
  std::vector<bool> goes(list.Rows.size(), false);
  for (const int r : rows)
    if (r >= 0 && r < static_cast<int>(list.Rows.size())) goes[static_cast<size_t>(r)] = true;
  size_t kept = 0;
  for (size_t i = 0; i < list.Rows.size(); ++i)
    if (!goes[i]) list.Rows[kept++] = std::move(list.Rows[i]);
  list.Rows.resize(kept);
}

PhraseMenuEnabled PhraseMenuRules(bool inclusionLocked, bool exclusionLocked) {
  // The drag-and-drop editor writes to both lists, so it needs both unlocked.
  return PhraseMenuEnabled{!inclusionLocked, !exclusionLocked, !inclusionLocked && !exclusionLocked};
}

// Trimming comes first, so blanks around the phrase are dropped instead of becoming leading or
// trailing underscores.
std::string PhraseEntryText(std::string_view phrase) { return SpacesToUnderscores(TrimSpaces(phrase)); }

}  // namespace lexi
