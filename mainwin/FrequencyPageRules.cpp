/*
 * Computes, without a window, which items of the frequency page's and crosstab grid's popup menus
 * are enabled, why the dendrogram button is off, how sort items map to columns, and what the
 * word-removal commands do. The menu rules are pure functions of a state struct the caller fills.
 * CategoryPaths must be rebuilt after each dictionary compile before IsCategoryPath is asked. The
 * removal commands change RunState and the crosstab directly, and the exclusion-file command also
 * marks a recount.
 */
#include "mainwin/FrequencyPageRules.h"

#include "analysis/Crosstab.h"
#include "engine/CompiledDictionary.h"
#include "engine/DictionaryFiles.h"
#include "engine/NumberFormat.h"
#include "engine/UiHelpers.h"
#include "engine/WordCount.h"

namespace lexi {

WordMenuEnabled WordMenuRules(const WordMenuState& s) {
  const bool included = s.Show == ShowMode::Included;
  WordMenuEnabled e;
  // Off when both lists are locked. In Included mode it is also off while categorization is
  // active, unless "Add words with:" is ticked: Included, categorization on and that box unticked
  // give false.
  e.DragWordBtn = (!included || s.AddWordsWith || !s.CategorizationActive) &&
                  !(s.InclusionLocked && s.ExclusionLocked);
  // In Included mode a category word cannot be sent to the dictionary again; any word is blocked
  // while the inclusion list is locked.
  e.ToSubstitutionList = (!included || !s.WordIsCategory) && !s.InclusionLocked;
  e.Remove = (s.WordIsCategory || included) && !s.InclusionLocked;
  // Key-Word-In-Context is offered only with zero or one selected row.
  e.NotAva = s.SelectedRows < 2;
  e.Temporarilyremove1 = included;
  e.Coderetrieval1 = s.WordIsCategory || included;
  e.ToRemoveList = !s.ExclusionLocked;
  return e;
}

std::string TreeButtonDisabledReason(bool allowedByOptions, bool allowedByCount, int64_t validCases,
                                     int64_t keywords) {
  // The options check comes first, so its reason is given even when the count would also keep the
  // button off.
  if (!allowedByOptions) return "Off while \"Disable crosstab and cluster (faster)\" is ticked on the Options page.";
  if (allowedByCount) return {};
  // Both values must reach kTreeButtonLimit; otherwise the button being off is put down to a
  // missing or stale count, and the recount message is shown.
  if (validCases >= kTreeButtonLimit && keywords >= kTreeButtonLimit)
    return "Off after a count of " + WithThousands(validCases) + " valid cases and " + WithThousands(keywords) +
           " keywords: from " + WithThousands(kTreeButtonLimit) +
           " of both on they are too many to cluster. A count of fewer turns it on.";
  return "Off until the words are counted (again): \"Recount\" turns it on.";
}

CrossMenuShown CrossMenuRules(const CrossMenuState& s) {
  // The same adding test as the word menu's drag rule, without its Included-mode condition.
  const bool adding = s.AddWordsWith || !s.CategorizationActive;
  CrossMenuShown m;
  m.Addtoincluded1Visible = adding;
  m.Addtoincluded1 = !s.InclusionLocked;
  m.Toexclusionlist1 = !s.ExclusionLocked;
  m.RemovefromInclusionlist1 = !s.InclusionLocked;
  m.DragandDropEditor1 = adding && !s.InclusionLocked;
  return m;
}

void CategoryPaths::Rebuild(const CompiledDictionary& dictionary) {
  // Cleared first so that keys from the previous compile do not remain; entries whose TypeS yields
  // nothing are skipped.
  keys_.clear();
  const FastStringList& list = dictionary.InclusionList;
  for (int i = 0; i < list.Count(); ++i)
    if (const auto& t = list.TypeS(i)) keys_.insert(t->Text);
}

GridSortFormat WordGridSortFormat(int column) {
  if (column == 0) return GridSortFormat::Alphabetic;
  if (column == 1 || column == 4) return GridSortFormat::Numeric;
  return GridSortFormat::NumericWithoutPercent;
}

GridSortFormat CrossGridSortFormat(int column) {
  return column == 0 ? GridSortFormat::Alphabetic : GridSortFormat::NumericWithoutPercent;
}

int WordSortColumn(int item) {
  switch (item) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 5;
    case 3:
    case 4: return -1;
    // Items 3 and 4 give -1 (they sort the word list); item 5 gives column 8 and item 8 gives 11,
    // so the norm items reach columns 8 to 11.
    default: return item + 3;
  }
}

void SortWordGrid(RunState& state, int column, bool ascending) {
  // Column 0 sorts by word and in-range columns sort by value; negative or past-the-end columns,
  // such as WordSortColumn's -1, change nothing.
  if (column == 0)
    state.WordGrid.SortRowsByWord(state, ascending);
  else if (column > 0 && column < state.WordGrid.ColumnCount())
    state.WordGrid.SortRowsByValue(state, column, ascending);
}

void RemoveNormItems(std::vector<std::string>& sortItems) {
  // Lists of five items or fewer are left as they are.
  if (sortItems.size() > 5) sortItems.resize(5);
}

int RemoveKeywordsTemporarily(RunState& state, CrosstabState& crosstab, const std::vector<std::string>& words) {
  int removed = 0;
  for (const std::string& w : words) {
    const int i = state.KeywordFreqList.IndexOf(w);
    // Words not in the list are skipped and not counted, so the result can be below words.size().
    // A duplicate word is removed once, because its second look-up fails.
    if (i < 0) continue;
    state.KeywordFreqList.Delete(i);
    crosstab.RemoveKeyword(w);
    ++removed;
  }
  return removed;
}

std::vector<std::string> AddWordsToExclusionFile(RunState& state, const std::vector<std::string>& words,
                                                 std::string_view exclusionL, bool caseSensitive) {
  CompiledExclusionMatcher matcher(caseSensitive);
  std::vector<std::string> lines = AddListToExclusionList(words, exclusionL, matcher);
  // The recount is marked only after the list was added; if AddListToExclusionList throws, nothing
  // is marked.
  SetRecountNeeded(state);
  return lines;
}

}  // namespace lexi
