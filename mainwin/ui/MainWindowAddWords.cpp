// The main window's commands that send words of its grids to the
// categorization dictionary through the add-words dialog, one word at a
// time from the last selected row.
#include <QTableView>

#include <algorithm>

#include "engine/UiHelpers.h"
#include "mainwin/FrequencyPageRules.h"
#include "mainwin/PhrasePageRules.h"
#include "mainwin/ui/CategoryTreeEditing.h"
#include "mainwin/ui/ChangeToDialog.h"
#include "mainwin/ui/CrosstabTableModel.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/FrequenciesPage.h"
#include "mainwin/ui/MainPages.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/QtText.h"
#include "platform/Cp1252.h"

namespace lexi {

// Offers one word to the add-words dialog and returns whether anything reached the dictionary. The
// word goes in upper-cased unless the options are case sensitive. A rejected dialog gives false.
// An accepted one with blank trimmed text gives the dialog's own result. Otherwise its words are
// added at the session's category location.
bool TForm1::AddWordThroughDialog(const std::string& word) {
  MainSession& s = *session_;
  CategoryTreeEditing& editing = DictPage->Editing();
  TChangeToDlg& dialog = *editing.ChangeToDlg;
  // The words choice is ticked before showing, so the text is filed as words.
  dialog.Words->setChecked(true);
  dialog.FromStr->setText(ToQString(s.Options.CaseSensitive ? word : cp1252::ToUpper(word)));
  if (dialog.ShowForm(true, true) != QDialog::Accepted) return false;
  const std::string text = TrimSpaces(dialog.Text());
  // "&Add" or "&X" filed the word already and cleared the text.
  if (text.empty()) return dialog.AddedSomething();
  // A blank weight keeps the weight the session already holds.
  if (!dialog.Weight().empty()) s.WordAdding.Weight = dialog.Weight();
  // When none of the words could be added, the answer still counts what the dialog's own buttons
  // filed.
  if (editing.Editor().AddAllInclusionWOrds(text, s.WordAdding.CategoryLocation) == 0)
    return dialog.AddedSomething();
  // Only a real addition marks the state for a recount.
  SetRecountNeeded(s.State);
  return true;
}

void TForm1::ToSubstitutionListClick() {
  MainSession& s = *session_;
  std::vector<int> rows = SelectedWordRows();
  // Sorted ascending and walked from the end, so removing a row never shifts one still waiting.
  std::sort(rows.begin(), rows.end());
  bool added = false;
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    // Each row is read just before its dialog, and only its first word is offered.
    const std::vector<std::string> words = WordsOfRows({*r});
    if (words.empty() || !AddWordThroughDialog(words.front())) continue;
    // From the last row up, so the rows still to come keep their places.
    s.State.WordGrid.RemoveRows({*r});
    added = true;
  }
  // The grid is redrawn only if at least one row left it.
  if (!added) return;
  ShowWordGridRows();
  ShowWordGridOutdated();
}

void TForm1::Addtoincluded1Click() {
  MainSession& s = *session_;
  // Nothing runs while a crosstab pass holds the table.
  if (Crosstab.CrosstabBusy) return;
  std::vector<std::string> labels = SelectedCrossLabels();
  // The labels are offered in reverse of the selection's order.
  std::reverse(labels.begin(), labels.end());
  std::vector<std::string> done;
  for (const std::string& label : labels)
    if (AddWordThroughDialog(label)) done.push_back(label);
  if (done.empty()) return;
  // Only the labels whose dialog added something leave the table, until the next count.
  RemoveKeywordsTemporarily(s.State, Crosstab, done);
  CrossPage->CrossGrid->clearSelection();
  crossModel_->Refill();
  Recount->setEnabled(true);
  CheckIfButtonsAvailable();
}

void TForm1::PhraseToCategorizationClick() {
  QItemSelectionModel* selection = FeaturePage->PhraseGrid->selectionModel();
  if (!selection || PhraseList.Rows.empty()) return;
  std::vector<int> rows;
  for (const QModelIndex& i : selection->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  std::vector<int> done;
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    // Selected rows past the end of the phrase list are skipped.
    if (*r >= static_cast<int>(PhraseList.Rows.size())) continue;
    if (AddWordThroughDialog(PhraseEntryText(PhraseList.Rows[static_cast<size_t>(*r)].Phrase))) done.push_back(*r);
  }
  if (done.empty()) return;
  // The rows come highest first, since they were gathered from the last row up: rows {2, 5, 7},
  // all added, give {7, 5, 2}.
  RemovePhraseRows(PhraseList, done);
  FeaturePage->PhraseGrid->clearSelection();
  ShowPhraseRows();
}

}  // namespace lexi
