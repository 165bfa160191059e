#pragma once
// The phrase finder's page without the window: the phrase list the grid
// shows, its cells, its sorts and filters, the status line, when a run
// compiles the dictionaries first, and which commands of the grid's menu
// are enabled.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/PhraseFinder.h"
#include "engine/AnalysisOptions.h"
#include "mainwin/FrequencyPageRules.h"
#include "engine/RunState.h"

namespace lexi {

// The grid's headings.
inline constexpr const char* kPhraseGridHeaders[] = {"", "FREQUENCY", "NB CASES", "% CASES", "LENGTH"};
inline constexpr int kPhraseGridColumns = 5;

// The phrase list shown by `PhraseGrid`: one row per phrase, or one empty
// row when there is none.
struct PhraseListState {
  std::vector<PhraseItem> Rows;
  int64_t CasesRead = 0;
  int PctDecimals = 1;
  // A run has filled the list (the sort and filter handlers do nothing
  // before the first run).
  bool ListExists = false;

  int RowCount() const { return Rows.empty() ? 1 : static_cast<int>(Rows.size()); }
  // The text of a cell: the phrase, the frequency, the cases, cases /
  // CasesRead x 100 with PctDecimals decimals and "%", the length; every
  // cell of the empty row is empty.
  std::string Cell(int row, int column) const;
};

// N + " phrases"; an empty list (shown as one empty row) is "0 phrases".
std::string PhraseStatusText(const PhraseListState& list);

// A run compiles the dictionaries first: with "Remove phrase in
// categorization dictionary" and a recount pending; and with the
// exclusion list active when a recount is pending or nothing was compiled
// yet (else an exclusion list edited since would be applied stale, or not
// at all).
bool PhraseRunNeedsCompile(const AnalysisOptions& options, const RunState& state);

// How the grid's columns compare: column 0 by the fixed collation, the
// others as numbers (column 3 without its "%").
GridSortFormat PhraseGridSortFormat(int column);
// The rows by one column; equal values keep their order.
void SortPhraseRows(PhraseListState& list, int column, bool ascending);
// `SortPhraseBy`: "Phrases" (0) sorts column 0 ascending; "Frequency",
// "Case occurrence" and "Phrase length" columns 1, 2 and 4 descending.
void SortPhraseRowsBy(PhraseListState& list, int sortItem);

// The filters of "Min frequency:", "Min words:" and "Max words:": the rows
// below the minimum (above the maximum) go. Returns how many went.
int RemovePhrasesBelowFrequency(PhraseListState& list, int minFrequency);
int RemovePhrasesShorterThan(PhraseListState& list, int minWords);
int RemovePhrasesLongerThan(PhraseListState& list, int maxWords);
// Removes the given rows (any order; out-of-range rows are ignored).
void RemovePhraseRows(PhraseListState& list, const std::vector<int>& rows);

// The grid's menu (`PhraseGridPopupPopup`).
struct PhraseMenuEnabled {
  bool ToCategorization = false;  // "To categorization dictionary..."
  bool ToExclusion = false;       // "To exclusion list"
  bool DragEditor = false;        // "Drag && drop editor..."
};
PhraseMenuEnabled PhraseMenuRules(bool inclusionLocked, bool exclusionLocked);

// A phrase as a dictionary entry or a search word: trimmed, blanks as "_".
std::string PhraseEntryText(std::string_view phrase);

}  // namespace lexi
