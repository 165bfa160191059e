#pragma once
// The frequency page's and the crosstab grid's word commands without the
// window: which items of the two popup menus are enabled, how a header
// click and the sort box order the frequency table, and what the commands
// that take words out of the table do to the run's lists.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/FrequencyTable.h"
#include "engine/RunState.h"

namespace lexi {

class CompiledDictionary;
class CrosstabState;

// ---- The word menu (`PopupMenu1`) ----

// What its rules read; w is the word of the grid's current row.
struct WordMenuState {
  ShowMode Show = ShowMode::Included;
  bool WordIsCategory = false;        // IsCategoryPath(w)
  bool AddWordsWith = false;          // "Add words with:" is ticked
  bool CategorizationActive = false;  // the categorization dictionary is used
  bool InclusionLocked = false;       // "Prevent changes to categorization dictionary (inclusion list)"
  bool ExclusionLocked = false;       // "Prevent changes to exclusion list"
  int SelectedRows = 0;
};

struct WordMenuEnabled {
  bool ToSubstitutionList = false;  // "To categorization dictionary..."
  bool ToRemoveList = false;        // "To exclusion list"
  bool DragWordBtn = false;         // "Drag && drop editor..."
  bool Remove = false;              // "Remove from categorization list"
  bool Temporarilyremove1 = false;  // "Remove temporarily"
  bool NotAva = false;              // "Key-Word-In-Context"
  bool Coderetrieval1 = false;      // "Keyword retrieval..."
};
// `TForm1.PopupMenu1Popup`.
WordMenuEnabled WordMenuRules(const WordMenuState& s);

// Why "Display dendrogram of keywords" is off, empty while it is on:
// allowedByOptions is false while crosstabs and clustering are disabled for
// speed; allowedByCount is false until a count has run (again) and after a
// count whose valid cases and keywords (the last count's, given) both
// reached the limit; a new count decides again.
std::string TreeButtonDisabledReason(bool allowedByOptions, bool allowedByCount, int64_t validCases,
                                     int64_t keywords);

// The crosstab grid's menu (`PopupMenu2`).
struct CrossMenuState {
  bool AddWordsWith = false;
  bool CategorizationActive = false;
  bool InclusionLocked = false;
  bool ExclusionLocked = false;
};
struct CrossMenuShown {
  bool Addtoincluded1Visible = false;  // "Add to categorization dictionary..."
  bool Addtoincluded1 = false;
  bool Toexclusionlist1 = false;          // "Add to exclusion list"
  bool RemovefromInclusionlist1 = false;  // "Remove from categorization list"
  bool DragandDropEditor1 = false;        // "Drag and drop editor..."
};
// `TForm1.PopupMenu2Popup`.
CrossMenuShown CrossMenuRules(const CrossMenuState& s);

// The category keys of a compiled dictionary (the `ItemTypeS` of its
// `InclusionList`), built once per compile so that `IsCategoryPath` is one
// look-up.
class CategoryPaths {
 public:
  void Rebuild(const CompiledDictionary& dictionary);
  bool IsCategoryPath(std::string_view word) const { return keys_.count(std::string(word)) > 0; }

 private:
  std::unordered_set<std::string> keys_;
};

// ---- Sorting the frequency table ----

// How a header click compares a column's cells.
enum class GridSortFormat { Alphabetic, Numeric, NumericWithoutPercent };
// Frequency grid: column 0 alphabetic, 1 and 4 numeric, others numeric
// without "%". Crosstab grid: column 0 alphabetic, others without "%".
GridSortFormat WordGridSortFormat(int column);
GridSortFormat CrossGridSortFormat(int column);

// The sort box's item: "Word", "Frequency" and "Case occurrence" sort the
// table itself by column 0, 1 or 5, a further item n (norms) by column
// n + 3; "Dictionary Order" and "Word ending" (-1 here) sort the word list.
int WordSortColumn(int item);
// The table's rows by one column, as the count leaves them: words
// ascending by the fixed collation, values descending (unless ascending).
void SortWordGrid(RunState& state, int column, bool ascending);

// `TForm1.RemovenormsClick`: the sort box keeps its first five items (the
// table's norm columns 8 to 11 go with them; the table has 8 columns).
void RemoveNormItems(std::vector<std::string>& sortItems);

// ---- Taking words out ----

// "Remove temporarily" and Ctrl+Delete: each word leaves `KeywordFreqList`
// and, with it, its crosstab row (and column by "<other keywords>"). The
// dictionary is untouched; the next count brings the words back. Returns
// how many were removed.
int RemoveKeywordsTemporarily(RunState& state, CrosstabState& crosstab, const std::vector<std::string>& words);

// "To exclusion list" (frequency page) and "Add to exclusion list"
// (crosstab page): the words the list does not cover yet are added to the
// file named in exclusionL, which is saved; returns the list as it now
// stands (for the list box) and marks a recount. Throws FileError (with no
// change) when no file is named or it cannot be read or written.
std::vector<std::string> AddWordsToExclusionFile(RunState& state, const std::vector<std::string>& words,
                                                 std::string_view exclusionL, bool caseSensitive);

}  // namespace lexi
