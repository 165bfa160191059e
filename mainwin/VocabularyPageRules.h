#pragma once
// The vocabulary finder's page without the window: the word grid's rows,
// the action list, and what its buttons do to them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/VocabularyActions.h"
#include "analysis/VocabularyFinder.h"

namespace lexi {

// The word grid's headings.
inline constexpr const char* kWordGridHeaders[] = {"WORD", "FREQ."};

struct VocabularyPageState {
  std::vector<UnknownWordRow> Rows;  // the grid shows one empty row when there is none
  std::vector<SpellAction> Actions;  // the action list, in its order
  // Rows of the grid below its header (never fewer than one).
  int GridRows() const { return Rows.empty() ? 1 : static_cast<int>(Rows.size()); }
};

// `MinFreqChange`: the rows below the minimum go.
void RemoveRowsBelow(VocabularyPageState& page, int minFreq);

// The data rows among the selected grid rows, in increasing order.
std::vector<int> SelectedWordRows(const VocabularyPageState& page, std::vector<int> selected);

// The queuing of the selected rows (indexes into Rows, increasing); each
// action carries its row's frequency, and the rows queued leave the grid.
void QueueAddWordActions(VocabularyPageState& page, const std::vector<int>& rows);
void QueueCategorizeActions(VocabularyPageState& page, const std::vector<int>& rows, const std::string& chosenPath);
// ask(word) is the replacement dialog: the replacement, or nothing when
// the row is to be unselected (it stays in the grid).
void QueueReplaceActions(VocabularyPageState& page, const std::vector<int>& rows,
                         const std::function<std::optional<std::string>(const std::string& word)>& ask);
// `UndoSpellActions`: each selected action (indexes into Actions) puts its
// word back as a row with its frequency; then the actions go.
void UndoSpellActions(VocabularyPageState& page, std::vector<int> actions);

// The rows by one column: 0 the word (letter case ignored, then bytes), 1
// the frequency; equal values keep their order.
void SortWordRows(VocabularyPageState& page, int column, bool ascending);

// `CheckWordButtons`.
struct WordButtonsEnabled {
  bool WordButtons = false;   // "Replace with...", "Add to Category", "Add to Spell Dictionary", "Keyword in context"
  bool RemoveAction = false;  // "Remove Action"
};
WordButtonsEnabled CheckWordButtons(bool wordRowSelected, bool actionSelected);

}  // namespace lexi
