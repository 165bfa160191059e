// The main window's Frequencies page: its display and sort boxes, the
// table's own sorts, the word menu's commands, the crosstab grid's word
// commands, and the saving of both grids.
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QShortcut>
#include <QSignalBlocker>
#include <algorithm>
#include <exception>

#include "analysis/DataExport.h"
#include "analysis/ui/KwicDialog.h"
#include "analysis/ui/ViewGridSource.h"
#include "engine/UiHelpers.h"
#include "engine/WordCount.h"
#include "engine/ui/WaitCursor.h"
#include "mainwin/ui/CategoryTreeEditing.h"
#include "mainwin/ui/CrosstabTableModel.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/FrequencyTableModel.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/OptionsBinder.h"
#include "mainwin/ui/PageControls.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/SaveInfoDialog.h"

namespace lexi {

namespace mainwindowfrequencies_impl {

// The selected rows of a view, in the order it shows them.
std::vector<int> SelectedRows(const QTableView& view) {
  // With no selection model the result is empty.
  std::vector<int> rows;
  if (!view.selectionModel()) return rows;
  for (const QModelIndex& i : view.selectionModel()->selectedRows()) rows.push_back(i.row());
  // The row numbers are sorted ascending, since selectedRows gives no set order. The "last row
  // first" reversals depend on this.
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The first data cell of a view's column is not empty.
bool FirstCellFilled(const QTableView& view, int column) {
  const QAbstractItemModel* m = view.model();
  // This is false with no model, no rows, or too few columns. The column is checked against
  // columnCount before the index is made.
  return m && m->rowCount() > 0 && m->columnCount() > column && !m->index(0, column).data().toString().isEmpty();
}

}  // namespace mainwindowfrequencies_impl

// The Ctrl+Delete shortcuts are widget shortcuts, so each fires only while its own grid has focus.
void TForm1::WireFrequencyPage() {
  FrequenciesPage& p = *FreqPage;
  connect(p.SortWordList, &QComboBox::activated, this, &TForm1::SortWordList2Click);
  connect(&p, &FrequenciesPage::SortWordListDropDown, this, &TForm1::SortWordListDropDown);
  p.WordGrid->horizontalHeader()->setSectionsClickable(true);
  connect(p.WordGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TForm1::WordGridClickSort);
  connect(&p, &FrequenciesPage::WordMenuOpening, this, &TForm1::PopupMenu1Popup);
  connect(p.ToRemoveList, &QAction::triggered, this, &TForm1::ToRemoveListClick);
  connect(p.ToSubstitutionList, &QAction::triggered, this, &TForm1::ToSubstitutionListClick);
  connect(p.Temporarilyremove1, &QAction::triggered, this, &TForm1::Temporarilyremove1Click);
  connect(p.Remove, &QAction::triggered, this, &TForm1::RemoveClick);
  connect(p.SaveWordBtn, &QPushButton::clicked, this, &TForm1::SaveWordBtnClick);
  connect(&p, &FrequenciesPage::NormMenuOpening, this, &TForm1::NormPopupMenuPopup);
  connect(p.SaveNorm, &QAction::triggered, this, &TForm1::SaveNormClick);
  connect(p.SaveFrequencies, &QAction::triggered, this, &TForm1::SaveFrequenciesClick);
  connect(p.CompareNorm, &QAction::triggered, this, &TForm1::CompareNormClick);
  connect(p.CompareFrequencies, &QAction::triggered, this, &TForm1::CompareFrequenciesClick);
  connect(p.Removenorms, &QAction::triggered, this, &TForm1::RemovenormsClick);
  connect(p.ExportMatrix, &QAction::triggered, this, &TForm1::SaveBtnClick);
  auto* wordDelete = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), p.WordGrid);
  wordDelete->setContext(Qt::WidgetShortcut);
  connect(wordDelete, &QShortcut::activated, this, &TForm1::WordGridKeyDown);

  CrosstabPage& c = *CrossPage;
  c.CrossGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(c.CrossGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Action states are set before the menu opens. The menu is built from the grid's own actions
    // at the click point, mapped to screen coordinates.
    PopupMenu2Popup();
    QMenu::exec(CrossPage->CrossGrid->actions(), CrossPage->CrossGrid->viewport()->mapToGlobal(at), nullptr,
                CrossPage->CrossGrid);
  });
  connect(c.Toexclusionlist1, &QAction::triggered, this, &TForm1::Toexclusionlist1Click);
  connect(c.Addtoincluded1, &QAction::triggered, this, &TForm1::Addtoincluded1Click);
  connect(c.RemovefromInclusionlist1, &QAction::triggered, this, &TForm1::RemovefromInclusionlist1Click);
  connect(c.RemoveTemp, &QAction::triggered, this, &TForm1::RemoveTempClick);
  connect(c.SaveCrossBtn, &QPushButton::clicked, this, &TForm1::SaveCrossBtnClick);
  auto* crossDelete = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), c.CrossGrid);
  crossDelete->setContext(Qt::WidgetShortcut);
  connect(crossDelete, &QShortcut::activated, this, &TForm1::CrossGridKeyDown);
}

// ---- Rows and words ----

std::vector<int> TForm1::SelectedWordRows() const {
  return mainwindowfrequencies_impl::SelectedRows(*FreqPage->WordGrid);
}

std::vector<std::string> TForm1::WordsOfRows(const std::vector<int>& rows) const {
  const RunState& st = session_->State;
  std::vector<std::string> words;
  for (int r : rows) {
    // Rows outside the state's grid are skipped, and kEmptyRow rows give no word. The result can
    // therefore be shorter than rows.
    if (r < 0 || r >= st.WordGrid.RowCount()) continue;
    const int w = st.WordGrid.WordIndex(r);
    if (w != FrequencyTable::kEmptyRow) words.push_back(st.WordFreqList.Strings(w));
  }
  return words;
}

std::vector<std::string> TForm1::SelectedCrossLabels() const {
  std::vector<std::string> labels;
  const QAbstractItemModel* m = CrossPage->CrossGrid->model();
  for (int r : mainwindowfrequencies_impl::SelectedRows(*CrossPage->CrossGrid))
    labels.push_back(FromQString(m->index(r, 0).data().toString()));
  return labels;
}

bool TForm1::AddToExclusionListBox(const std::vector<std::string>& words) {
  MainSession& s = *session_;
  try {
    // If writing the exclusion file throws, the assignment never happens. ExclusionWords keeps its
    // old list and the dictionary page is not refreshed.
    s.ExclusionWords = AddWordsToExclusionFile(s.State, words, s.Options.ExclusionL, s.Options.CaseSensitive);
  } catch (const std::exception& e) {
    ui_.ShowError(e.what());
    return false;
  }
  DictPage->ShowExclusionWords();
  return true;
}

void TForm1::SetWordSortBoxGrey(bool grey) { pagecontrols::SetTextGrey(FreqPage->SortWordList, grey); }

void TForm1::ShowWordGridRows() {
  // The model is refilled first, because CheckIfButtonsAvailable reads the first cells of the
  // refilled model.
  wordModel_->Refill();
  CheckIfButtonsAvailable();
}

// ---- The boxes and the table's sorts ----

void TForm1::ShowChange() {
  MainSession& s = *session_;
  // A table shown before is refilled for the new choice, in the order shown.
  if (s.State.WordGrid.RowCount() > 0) {
    FillWordGrid(s.State);
    KeepWordGridOrder();
  }
  // Captions are updated even when no table is shown, so the box matches the current Show.
  UpdateWordSortBoxCaptions();
}

void TForm1::UpdateWordSortBoxCaptions() {
  QComboBox* box = FreqPage->SortWordList;
  std::vector<std::string> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(FromQString(box->itemText(i)));
  UpdateWordSortCaptions(items, session_->State.Show);
  // The blocker stops the box's signals while its texts change, so no sort command is started. The
  // loop stops at the shorter of the two counts.
  const QSignalBlocker block(box);
  for (int i = 0; i < box->count() && static_cast<size_t>(i) < items.size(); ++i)
    box->setItemText(i, ToQString(items[static_cast<size_t>(i)]));
}

void TForm1::KeepWordGridOrder() {
  RunState& st = session_->State;
  // The word list's own orders (dictionary order, endings) survive a refill.
  const int column = wordHeaderColumn_ >= 0 ? wordHeaderColumn_ : WordSortColumn(FreqPage->SortWordList->currentIndex());
  // A negative column, such as a box item with no grid column, leaves the table as it is.
  if (column < 0 || column >= st.WordGrid.ColumnCount()) return;
  SortWordGrid(st, column, wordHeaderColumn_ >= 0 ? wordHeaderAscending_ : column == 0);
  ShowWordGridRows();
}

void TForm1::SortWordList2Click(int item) {
  SetWordSortBoxGrey(false);
  // Clearing the header column makes later refills follow the box again.
  wordHeaderColumn_ = -1;
  FreqPage->WordGrid->setFocus();
  RunState& st = session_->State;
  // With an empty table the box is reset, but nothing is sorted.
  if (st.WordGrid.RowCount() == 0) return;
  WaitCursor wait;
  const int column = WordSortColumn(item);
  if (column >= 0) {
    // The table's own order (the word list keeps its order).
    SortWordGrid(st, column, column == 0);
    ShowWordGridRows();
  } else if (item == 3) {
    SortWordsByDictionaryOrder(st);
  } else {
    SortWordsByEnding(st);
  }
}

void TForm1::SortWordListDropDown() { SetWordSortBoxGrey(false); }

void TForm1::WordGridClickSort(int column) {
  RunState& st = session_->State;
  if (column < 0 || st.WordGrid.RowCount() == 0) return;
  // Clicking the same column while it is ascending makes it descending; any other click makes it
  // ascending. For example, column 2 clicked three times goes ascending, then descending, then
  // ascending.
  wordHeaderAscending_ = !(wordHeaderColumn_ == column && wordHeaderAscending_);
  wordHeaderColumn_ = column;
  SortWordGrid(st, column, wordHeaderAscending_);
  ShowWordGridRows();
  FreqPage->WordGrid->setCurrentIndex(wordModel_->index(0, 0));
  // The greyed box shows that the header's order, not the box's, is in force.
  SetWordSortBoxGrey(true);
}

void TForm1::RemovenormsClick() {
  norms_->RemoveNormStatistics();
  QComboBox* box = FreqPage->SortWordList;
  std::vector<std::string> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(FromQString(box->itemText(i)));
  RemoveNormItems(items);
  const QSignalBlocker block(box);
  while (box->count() > static_cast<int>(items.size())) box->removeItem(box->count() - 1);
  wordModel_->Refill();
}

// ---- Norms ----

void TForm1::NormPopupMenuPopup() {
  NormMenuState m;
  m.CategorizationActive = session_->Options.SubstitutionActive;
  m.GridColumns = session_->State.WordGrid.ColumnCount();
  const NormMenuShown shown = NormMenuRules(m);
  FrequenciesPage& p = *FreqPage;
  p.SaveNorm->setEnabled(shown.SaveNorm);
  p.SaveFrequencies->setEnabled(shown.SaveFrequencies);
  p.CompareNorm->setEnabled(shown.CompareNorm);
  p.CompareFrequencies->setEnabled(shown.CompareFrequencies);
  p.NormSeparator->setVisible(shown.RemovenormsVisible);
  p.Removenorms->setVisible(shown.RemovenormsVisible);
}

void TForm1::SaveNormClick() { norms_->SaveNormClick(); }

void TForm1::SaveFrequenciesClick() { norms_->SaveFrequenciesClick(); }

void TForm1::CompareNormClick() {
  WaitCursor wait;
  if (norms_->CompareNormClick()) ShowNormColumns();
}

void TForm1::CompareFrequenciesClick() {
  WaitCursor wait;
  CountOptionChanges changes;
  const bool compared = norms_->CompareFrequenciesClick(changes);
  // The binder applies the change only when the comparison asks to uncheck stemming.
  if (changes.UncheckStemmingActive) binder_->ApplyCountChanges(changes);
  if (compared) ShowNormColumns();
}

void TForm1::ReapplyNorms() {
  CountOptionChanges changes;
  norms_->Reapply(changes);
  if (changes.UncheckStemmingActive) binder_->ApplyCountChanges(changes);
  ShowNormColumns();
}

void TForm1::ShowNormColumns() {
  QComboBox* box = FreqPage->SortWordList;
  const QSignalBlocker block(box);
  // Norm columns exist when the grid has more than kWordGridColumns columns. Norm items are added
  // only when the box has exactly five items, so repeated calls never add them twice. Without norm
  // columns the box is cut back to five.
  if (session_->State.WordGrid.ColumnCount() > kWordGridColumns) {
    if (box->count() == 5)
      for (std::string_view item : kNormSortItems) box->addItem(ToQString(std::string(item)));
  } else {
    while (box->count() > 5) box->removeItem(box->count() - 1);
  }
  wordModel_->Refill();
}

// ---- The word menu ----

void TForm1::PopupMenu1Popup() {
  const MainSession& s = *session_;
  WordMenuState m;
  m.Show = s.State.Show;
  const QModelIndex current = FreqPage->WordGrid->currentIndex();
  // Only the current row, not the whole selection, decides whether the word is a category path.
  const std::vector<std::string> w = current.isValid() ? WordsOfRows({current.row()}) : std::vector<std::string>();
  m.WordIsCategory = !w.empty() && categoryPaths_.IsCategoryPath(w.front());
  m.AddWordsWith = s.Options.ForceInclude;
  m.CategorizationActive = s.Options.SubstitutionActive;
  m.InclusionLocked = s.DictInfo.Locks.Inclusion;
  m.ExclusionLocked = s.DictInfo.Locks.Exclusion;
  m.SelectedRows = static_cast<int>(SelectedWordRows().size());
  const WordMenuEnabled e = WordMenuRules(m);
  FreqPage->ToRemoveList->setEnabled(e.ToRemoveList);
  FreqPage->Temporarilyremove1->setEnabled(e.Temporarilyremove1);
  FreqPage->NotAva->setEnabled(e.NotAva);
  FreqPage->Coderetrieval1->setEnabled(e.Coderetrieval1);
  FreqPage->Remove->setEnabled(e.Remove);
  // The drag command also needs the editor to exist.
  FreqPage->DragWordBtn->setEnabled(e.DragWordBtn && DragDictDlg);
  FreqPage->ToSubstitutionList->setEnabled(e.ToSubstitutionList);
}

void TForm1::WordGridKeyDown() {
  MainSession& s = *session_;
  // Ctrl+Delete acts only in the Included show with the crosstab idle. It removes the current
  // row's word and refills the crosstab before the word grid.
  if (s.State.Show != ShowMode::Included || Crosstab.CrosstabBusy) return;
  const QModelIndex current = FreqPage->WordGrid->currentIndex();
  if (!current.isValid()) return;
  RemoveKeywordsTemporarily(s.State, Crosstab, WordsOfRows({current.row()}));
  crossModel_->Refill();
  FillWordGrid(s.State);
}

void TForm1::ToRemoveListClick() {
  MainSession& s = *session_;
  const std::vector<int> rows = SelectedWordRows();
  std::vector<std::string> words = WordsOfRows(rows);
  std::reverse(words.begin(), words.end());  // the last row first
  if (!AddToExclusionListBox(words)) return;
  // Rows leave the grid only after the exclusion file was written.
  s.State.WordGrid.RemoveRows(rows);
  ShowWordGridRows();
}

void TForm1::RemoveClick() {
  MainSession& s = *session_;
  const std::vector<int> rows = SelectedWordRows();
  std::vector<std::string> words = WordsOfRows(rows);
  if (words.empty()) return;
  std::reverse(words.begin(), words.end());  // the last row first
  {
    // The session's own tree, all words in one pass and one save.
    WaitCursor wait;
    // A failed removal returns before anything is marked, so the recount state and the grid stay
    // unchanged.
    if (!DictPage->Editing().Editor().RemoveWords(words)) return;
  }
  SetRecountNeeded(s.State);
  // Rows are removed only in the Included show. Other shows keep their rows, and the table is
  // marked outdated instead.
  if (s.State.Show == ShowMode::Included) {
    s.State.WordGrid.RemoveRows(rows);
    ShowWordGridRows();
  }
  ShowWordGridOutdated();
}

void TForm1::ShowWordGridOutdated() {
  QFont font = FreqPage->WordGrid->font();
  // The italic font marks the table as outdated, and Recount is enabled with it.
  font.setItalic(true);
  FreqPage->WordGrid->setFont(font);
  Recount->setEnabled(true);
}

void TForm1::ShowCrosstabOutdated() {
  QFont font = CrossPage->CrossGrid->font();
  font.setItalic(true);
  CrossPage->CrossGrid->setFont(font);
}

void TForm1::Temporarilyremove1Click() {
  MainSession& s = *session_;
  if (Crosstab.CrosstabBusy) return;
  RemoveKeywordsTemporarily(s.State, Crosstab, WordsOfRows(SelectedWordRows()));
  FreqPage->WordGrid->clearSelection();
  crossModel_->Refill();
  FillWordGrid(s.State);
}

// ---- The crosstab grid's word commands ----

void TForm1::CrossGridKeyDown() {
  MainSession& s = *session_;
  if (s.State.Show != ShowMode::Included || Crosstab.CrosstabBusy) return;
  std::vector<std::string> labels = SelectedCrossLabels();
  const QModelIndex current = CrossPage->CrossGrid->currentIndex();
  // Selected rows come first. With none, the current row's column-0 label is used; with neither,
  // nothing happens.
  if (labels.empty() && current.isValid())
    labels.push_back(FromQString(current.siblingAtColumn(0).data().toString()));
  if (labels.empty()) return;
  RemoveKeywordsTemporarily(s.State, Crosstab, labels);
  SortTableListChange();
}

void TForm1::PopupMenu2Popup() {
  const MainSession& s = *session_;
  CrossMenuState m;
  m.AddWordsWith = s.Options.ForceInclude;
  m.CategorizationActive = s.Options.SubstitutionActive;
  m.InclusionLocked = s.DictInfo.Locks.Inclusion;
  m.ExclusionLocked = s.DictInfo.Locks.Exclusion;
  const CrossMenuShown shown = CrossMenuRules(m);
  CrosstabPage& c = *CrossPage;
  c.Addtoincluded1->setVisible(shown.Addtoincluded1Visible);
  c.Toexclusionlist1->setEnabled(shown.Toexclusionlist1);
  c.RemovefromInclusionlist1->setEnabled(shown.RemovefromInclusionlist1);
  // Temporary removal, keyword-in-context and code retrieval are always enabled; the other actions
  // follow CrossMenuRules.
  c.RemoveTemp->setEnabled(true);
  c.KeyWordInContect1->setEnabled(true);
  c.Coderetrieval2->setEnabled(true);
  c.DragandDropEditor1->setEnabled(shown.DragandDropEditor1 && DragDictDlg);
  c.Addtoincluded1->setEnabled(shown.Addtoincluded1);
  // "Chart selected rows" comes with its window: it stays disabled.
}

void TForm1::Toexclusionlist1Click() {
  MainSession& s = *session_;
  if (Crosstab.CrosstabBusy) return;
  const std::vector<std::string> labels = SelectedCrossLabels();
  if (labels.empty()) return;
  if (!AddToExclusionListBox(labels)) return;
  // The rows leave the table with their keywords, so the table and the
  // keyword list stay in step.
  RemoveKeywordsTemporarily(s.State, Crosstab, labels);
  CrossPage->CrossGrid->clearSelection();
  crossModel_->Refill();
  CheckIfButtonsAvailable();
}

void TForm1::RemovefromInclusionlist1Click() {
  // The table is only marked as outdated.
  SetRecountNeeded(session_->State);
  ShowCrosstabOutdated();
  Recount->setEnabled(true);
}

void TForm1::RemoveTempClick() {
  MainSession& s = *session_;
  if (Crosstab.CrosstabBusy) return;
  const std::vector<std::string> labels = SelectedCrossLabels();
  if (labels.empty()) return;
  RemoveKeywordsTemporarily(s.State, Crosstab, labels);
  CrossPage->CrossGrid->clearSelection();
  // The word grid is refilled before SortTableListChange, so both grids reflect the removal.
  FillWordGrid(s.State);
  SortTableListChange();
}

// ---- Saving ----

void TForm1::SaveWordBtnClick() {
  const ViewGridSource grid(*FreqPage->WordGrid);
  saveInfoDlg_->SaveTableToDisk(true, "Save Word count table", grid);
}

void TForm1::SaveBtnClick() {
  MainSession& s = *session_;
  SaveInfoDialog dlg(s.Options, s.DataFileName, this);
  // The data matrix is written only when the dialog is accepted.
  if (dlg.exec() != QDialog::Accepted) return;
  SaveDataMatrix();
}

void TForm1::SaveDataMatrix() {
  MainSession& s = *session_;
  DataExportInput in;
  // The case record store is passed only when records exist and CaseRecordsCompile is nonzero;
  // otherwise Store keeps its default.
  if (s.State.CaseRecords && s.State.CaseRecordsCompile != 0) in.Store = s.State.CaseRecords.get();
  const FastStringList& keywords = s.State.KeywordFreqList;
  for (int i = 0; i < keywords.Count(); ++i) in.Keywords.push_back(keywords.Strings(i));
  in.CrossVariables = s.Command.CrossVariables;
  in.TextVariables = s.Command.TextVariables;
  in.WeightVariable = s.Options.WeightVariable;
  in.DataFileName = s.DataFileName;
  in.IndexFileName = s.IndexFileName;
  in.DM = &s.DM;
  // The session is captured by reference. The callback is meant for use within the SaveDataMatrix
  // call below.
  in.ApplyCategoryFilter = [&s] { s.ApplyCategoryFilter(); };
  const ExportChoice choice{s.Options.AppendTo, s.Options.TypeOfData, s.Options.UsePrefix, s.Options.VarPrefix};
  WaitCursor wait;
  lexi::SaveDataMatrix(in, choice, s.Ui);
}

void TForm1::SaveCrossBtnClick() {
  const ViewGridSource grid(*CrossPage->CrossGrid);
  saveInfoDlg_->SaveTableToDisk(true, "Save Crosstabulation table", grid);
}

void TForm1::CheckIfButtonsAvailable() {
  using mainwindowfrequencies_impl::FirstCellFilled;
  // The word grid is tested at column 1 and the crosstab at column 0, matching where each first
  // holds a value.
  const bool wordsShown = FirstCellFilled(*FreqPage->WordGrid, 1);
  const bool crosstabShown = FirstCellFilled(*CrossPage->CrossGrid, 0);
  FreqPage->SaveWordBtn->setEnabled(wordsShown);
  FreqPage->PrintWordBtn->setEnabled(wordsShown);
  CrossPage->SaveCrossBtn->setEnabled(crosstabShown);
  CrossPage->PrintCrossBtn->setEnabled(crosstabShown);
  // The phrase grid: cell (1, 1), the first phrase's frequency.
  const bool phrasesShown = FirstCellFilled(*FeaturePage->PhraseGrid, 1);
  FeaturePage->SavePhraseBtn->setEnabled(phrasesShown);
  FeaturePage->PrintPhraseBtn->setEnabled(phrasesShown);
  FeaturePage->ListBtn->setEnabled(phrasesShown);
  // The key-word-in-context row: column 0 of row 1 not empty.
  if (KwicDlg) KwicDlg->SetResultButtons(KwicDlg->FirstRowFilled());
}

}  // namespace lexi
