/*
 * Keeps the vocabulary page's word rows and its queued spell actions in step, without a window.
 * Queuing turns selected rows into actions and removes those rows from the grid. Undoing turns
 * actions back into rows. Sorting and the frequency cut-off reorder or trim the rows. Row indexes
 * that callers pass in are checked with Valid, so out-of-range ones are skipped. Every removal
 * goes through RemoveRows, which runs only after all actions have been built, so the indexes stay
 * meaningful until then.
 */
#include "mainwin/VocabularyPageRules.h"

#include <algorithm>

#include "platform/Cp1252.h"

namespace lexi {

namespace vocabulary_page {

// Removes the given rows (increasing indexes) from the grid.
void RemoveRows(VocabularyPageState& page, const std::vector<int>& rows) {
  // The rows to drop are marked first and the grid is compacted afterwards, so an index list in
  // any order, or with duplicates or out-of-range values, drops each valid row once: with 5 rows,
  // {3, 1, 9, 1} leaves rows 0, 2 and 4.
  std::vector<bool> gone(page.Rows.size(), false);
  for (int r : rows)
    if (r >= 0 && r < static_cast<int>(page.Rows.size())) gone[static_cast<size_t>(r)] = true;
  // kept never exceeds i, so moving row i down to position kept only overwrites a row that is
  // already dropped or already moved.
  size_t kept = 0;
  for (size_t i = 0; i < page.Rows.size(); ++i)
    if (!gone[i]) {
      if (kept != i) page.Rows[kept] = std::move(page.Rows[i]);
      ++kept;
    }
  page.Rows.resize(kept);
}

bool Valid(const VocabularyPageState& page, int r) { return r >= 0 && r < static_cast<int>(page.Rows.size()); }

}  // namespace vocabulary_page

void RemoveRowsBelow(VocabularyPageState& page, int minFreq) {
  // Survivors keep their order; a row whose frequency equals minFreq stays.
  std::erase_if(page.Rows, [minFreq](const UnknownWordRow& r) { return r.Frequency < minFreq; });
}

std::vector<int> SelectedWordRows(const VocabularyPageState& page, std::vector<int> selected) {
  // For example, {4, -1, 2, 2} over 3 rows gives {2}.
  std::erase_if(selected, [&](int r) { return !vocabulary_page::Valid(page, r); });
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  return selected;
}

void QueueAddWordActions(VocabularyPageState& page, const std::vector<int>& rows) {
  // All actions are appended before RemoveRows runs; removing rows first would shift the later
  // indexes onto other rows.
  for (int r : rows)
    if (vocabulary_page::Valid(page, r)) {
      const UnknownWordRow& row = page.Rows[static_cast<size_t>(r)];
      page.Actions.push_back({AddWordActionText(row.Word), row.Frequency});
    }
  vocabulary_page::RemoveRows(page, rows);
}

void QueueCategorizeActions(VocabularyPageState& page, const std::vector<int>& rows, const std::string& chosenPath) {
  const std::string category = CategoryOfChoice(chosenPath);
  for (int r : rows)
    if (vocabulary_page::Valid(page, r)) {
      const UnknownWordRow& row = page.Rows[static_cast<size_t>(r)];
      page.Actions.push_back({CategorizeActionText(row.Word, category), row.Frequency});
    }
  vocabulary_page::RemoveRows(page, rows);
}

void QueueReplaceActions(VocabularyPageState& page, const std::vector<int>& rows,
                         const std::function<std::optional<std::string>(const std::string& word)>& ask) {
  std::vector<int> queued;
  for (int r : rows) {
    if (!vocabulary_page::Valid(page, r)) continue;
    const UnknownWordRow row = page.Rows[static_cast<size_t>(r)];
    const std::optional<std::string> replacement = ask(row.Word);
    // The rows that got a replacement are collected, so only those leave the grid.
    if (!replacement) continue;  // unselected: the row stays
    page.Actions.push_back({ReplaceActionText(row.Word, *replacement), row.Frequency});
    queued.push_back(r);
  }
  vocabulary_page::RemoveRows(page, queued);
}

void UndoSpellActions(VocabularyPageState& page, std::vector<int> actions) {
  std::sort(actions.begin(), actions.end());
  actions.erase(std::unique(actions.begin(), actions.end()), actions.end());
  // After sorting, deduplicating and range-checking, each action is restored at most once.
  std::erase_if(actions, [&](int a) { return a < 0 || a >= static_cast<int>(page.Actions.size()); });
  for (int a : actions) {
    const SpellAction& action = page.Actions[static_cast<size_t>(a)];
    // Restored words go to the end of the grid unsorted, in increasing action order.
    page.Rows.push_back({ActionWord(action.Text), action.Frequency});
  }
  // Erasing from the highest index down leaves the lower indexes still pointing at their actions:
  // for {0, 2}, action 2 goes first, then action 0.
  for (auto a = actions.rbegin(); a != actions.rend(); ++a) page.Actions.erase(page.Actions.begin() + *a);
}

void SortWordRows(VocabularyPageState& page, int column, bool ascending) {
  auto less = [column](const UnknownWordRow& a, const UnknownWordRow& b) {
    if (column == 1) return a.Frequency < b.Frequency;
    // Case is ignored first and the raw bytes break ties, so "Apple" sorts before "apple" and the
    // order never depends on the input order.
    const std::string la = cp1252::ToLower(a.Word), lb = cp1252::ToLower(b.Word);
    return la != lb ? la < lb : a.Word < b.Word;
  };
  // For descending order the arguments are swapped rather than the result negated, so equal rows
  // still compare false both ways and stable_sort keeps them in place.
  std::stable_sort(page.Rows.begin(), page.Rows.end(), [&](const UnknownWordRow& a, const UnknownWordRow& b) {
    return ascending ? less(a, b) : less(b, a);
  });
}

WordButtonsEnabled CheckWordButtons(bool wordRowSelected, bool actionSelected) {
  return {wordRowSelected, actionSelected};
}

}  // namespace lexi
