// The main window's phrase finder (page "Feature Extraction", inner page
// "Phrase Finder"): the run, the sorts and filters of the phrase list, the
// grid's menu and keys, and its saving and printing.
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QShortcut>
#include <algorithm>

#include "analysis/PhraseFinder.h"
#include "analysis/ui/KeywordRetrieveDialog.h"
#include "analysis/ui/KwicDialog.h"
#include "analysis/ui/ViewGridSource.h"
#include "engine/GridPrint.h"
#include "engine/UiHelpers.h"
#include "engine/ui/Printing.h"
#include "engine/ui/WaitCursor.h"
#include "mainwin/ui/FrequencyTableModel.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/OptionsBinder.h"
#include "mainwin/ui/PhraseTableModel.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/SaveInfoDialog.h"

namespace lexi {

namespace mainwindowphrases_impl {

// The page's top panel and the notebook stay disabled while the run goes
// on, and come back on every way out of it.
class PanelsDisabled {
 public:
  PanelsDisabled(QWidget* panel, QWidget* notebook) : panel_(panel), notebook_(notebook) {
    panel_->setEnabled(false);
    notebook_->setEnabled(false);
  }
  // Copying is deleted, so only one guard restores the two widgets.
  PanelsDisabled(const PanelsDisabled&) = delete;
  PanelsDisabled& operator=(const PanelsDisabled&) = delete;
  // Both widgets are re-enabled whatever state they had before the guard was made.
  // FindPhrasesBtnClick depends on this on each of its early returns.
  ~PanelsDisabled() {
    panel_->setEnabled(true);
    notebook_->setEnabled(true);
  }

 private:
  QWidget* panel_;
  QWidget* notebook_;
};

// The grid's repaints wait until the list has changed.
class UpdatesSuspended {
 public:
  // While the guard lives, the grid skips repaints. FilterPhraseList ends the guard's scope after
  // Refill, so the grid is drawn from the new rows only.
  explicit UpdatesSuspended(QWidget* view) : view_(view) { view_->setUpdatesEnabled(false); }
  UpdatesSuspended(const UpdatesSuspended&) = delete;
  UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;
  ~UpdatesSuspended() { view_->setUpdatesEnabled(true); }

 private:
  QWidget* view_;
};

}  // namespace mainwindowphrases_impl

void TForm1::WirePhrasePage() {
  FeatureExtractionPage& p = *FeaturePage;
  // Every method below that changes PhraseList then calls Refill on this model, either directly or
  // through ShowPhraseRows.
  phraseModel_ = new PhraseTableModel(PhraseList, this);
  p.PhraseGrid->setModel(phraseModel_);
  p.FindPhrasesBtn->setEnabled(true);
  connect(p.FindPhrasesBtn, &QPushButton::clicked, this, &TForm1::FindPhrasesBtnClick);
  connect(p.SortPhraseBy, &QComboBox::activated, this, &TForm1::SortPhraseByChange);
  connect(p.MinFreqPhrase, &QSpinBox::valueChanged, this, &TForm1::MinFreqPhraseChange);
  connect(p.MinWords, &QSpinBox::valueChanged, this, &TForm1::MinWordsChange);
  connect(p.MaxWords, &QSpinBox::valueChanged, this, &TForm1::MaxWordsChange);
  p.PhraseGrid->horizontalHeader()->setSectionsClickable(true);
  connect(p.PhraseGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TForm1::PhraseGridClickSort);
  connect(p.PhrasePopup, &QMenu::aboutToShow, this, &TForm1::PhraseGridPopupPopup);
  // The grid reports the point in viewport coordinates, so the point is mapped from the viewport
  // and not from the grid.
  connect(p.PhraseGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    FeaturePage->PhrasePopup->popup(FeaturePage->PhraseGrid->viewport()->mapToGlobal(at));
  });
  // "List" opens the menu below itself.
  connect(p.ListBtn, &QPushButton::clicked, this, [this] {
    QPushButton* list = FeaturePage->ListBtn;
    FeaturePage->PhrasePopup->popup(list->mapToGlobal(QPoint(0, list->height())));
  });
  connect(p.PhraseToExclusion, &QAction::triggered, this, &TForm1::PhraseToExclusionClick);
  connect(p.PhraseKwic, &QAction::triggered, this, &TForm1::PhraseKwicClick);
  connect(p.SavePhraseBtn, &QPushButton::clicked, this, &TForm1::SavePhraseBtnClick);
  connect(p.PrintPhraseBtn, &QPushButton::clicked, this, &TForm1::PrintPhraseBtnClick);
  // With Qt::WidgetShortcut, Ctrl+Delete fires only while the grid has focus. The grid is the
  // shortcut's parent, so the grid owns it.
  auto* deleteRow = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), p.PhraseGrid);
  deleteRow->setContext(Qt::WidgetShortcut);
  connect(deleteRow, &QShortcut::activated, this, &TForm1::PhraseGridKeyDown);
  connect(p.PhraseToCategorization, &QAction::triggered, this, &TForm1::PhraseToCategorizationClick);
  // "Drag && drop editor..." follows the menu's rule once the editor exists.
  p.DragPhraseBtn->setEnabled(false);
}

// The phrase status shows only on inner page 0 of the feature page, and only once a list exists.
// In every other case the status text is cleared.
void TForm1::ShowPageStatus() {
  const bool phrasePage =
      Notebook->currentIndex() == kFeatureExtractionPage && FeaturePage->Notebook2->currentIndex() == 0;
  Info->setText(phrasePage && PhraseList.ListExists ? ToQString(PhraseStatusText(PhraseList)) : QString());
}

// The status text is replaced only when a list exists; otherwise it is left as it is. The buttons
// are rechecked in both cases.
void TForm1::ShowPhraseRows() {
  phraseModel_->Refill();
  if (PhraseList.ListExists) Info->setText(ToQString(PhraseStatusText(PhraseList)));
  CheckIfButtonsAvailable();
}

// ---- The run ----

void TForm1::FindPhrasesBtnClick() {
  MainSession& s = *session_;
  // Any other running pass makes the click do nothing. PhraseRunBusy also stops a second click
  // from starting a run while this one is under way.
  if (Crosstab.CrosstabBusy || s.CaseFilterBusy || (flow_ && flow_->Counting()) || PhraseRunBusy ||
      (KeywordRetrieveDlg && KeywordRetrieveDlg->Busy()))
    return;
  PhraseRunBusy = true;
  // This guard clears the flag on every way out. It is declared before the panel and cursor
  // guards, so it is destroyed after them, and the flag drops last.
  struct EndOfRun {
    bool& flag;
    ~EndOfRun() { flag = false; }
  } endOfRun{PhraseRunBusy};
  FeatureExtractionPage& p = *FeaturePage;
  const mainwindowphrases_impl::PanelsDisabled disabled(p.PhraseTopPanel, Notebook);
  WaitCursor wait;
  // The dictionaries the run reads must be current.
  if (PhraseRunNeedsCompile(s.Options, s.State) && !CompileTreeForCommand()) return;
  PhraseRunResult r = lexi::FindPhrasesBtnClick(s.State, s.Options, SearchInput());
  // The search changes are applied before the error check, so a failed run still passes on what it
  // reports. On an error the previous rows stay.
  ApplySearchChanges(r);
  if (!r.Error.empty()) return;

  PhraseList.Rows = std::move(r.Phrases);
  PhraseList.CasesRead = r.CasesRead;
  PhraseList.PctDecimals = s.Options.PctDecimals;
  PhraseList.ListExists = true;
  // Refill comes before ShowFilledWordGrid, so the columns are sized from the new rows.
  // SortPhraseByChange then orders the rows by the sort box and forgets any heading sort.
  phraseModel_->Refill();
  ShowFilledWordGrid(*p.PhraseGrid);  // column 0 at most half the grid's width
  SortPhraseByChange();
  ShowPhraseRows();
}

// ---- Sorts and filters ----

void TForm1::SortPhraseByChange() {
  if (!PhraseList.ListExists) return;
  WaitCursor wait;
  // With -1 stored, the next heading click starts ascending on any column. For example, a click on
  // column 2 gives !(false && …), which is true.
  phraseHeaderColumn_ = -1;
  SortPhraseRowsBy(PhraseList, FeaturePage->SortPhraseBy->currentIndex());
  phraseModel_->Refill();
  FeaturePage->PhraseGrid->selectRow(0);
}

void TForm1::PhraseGridClickSort(int column) {
  if (!PhraseList.ListExists || PhraseList.Rows.empty() || column < 0) return;
  WaitCursor wait;
  // This toggles only on repeated clicks of the same column. Column 1 clicked three times gives
  // ascending, then descending, then ascending. A click on column 2 after that gives ascending
  // again.
  phraseHeaderAscending_ = !(phraseHeaderColumn_ == column && phraseHeaderAscending_);
  phraseHeaderColumn_ = column;
  SortPhraseRows(PhraseList, column, phraseHeaderAscending_);
  phraseModel_->Refill();
  FeaturePage->PhraseGrid->selectRow(0);
}

// The filter runs only on an existing list. ShowPhraseRows runs in both cases, so the status and
// the buttons always follow. The updates guard ends with the if block, before ShowPhraseRows.
void TForm1::FilterPhraseList(const std::function<void(PhraseListState&)>& filter) {
  if (PhraseList.ListExists) {
    WaitCursor wait;
    const mainwindowphrases_impl::UpdatesSuspended suspended(FeaturePage->PhraseGrid);
    filter(PhraseList);
    phraseModel_->Refill();
  }
  ShowPhraseRows();
}

void TForm1::MinFreqPhraseChange() {
  const int minimum = FeaturePage->MinFreqPhrase->value();
  // The spin value is read once and captured by copy, so the filter uses the value at the time of
  // the change.
  FilterPhraseList([minimum](PhraseListState& list) { RemovePhrasesBelowFrequency(list, minimum); });
}

void TForm1::MinWordsChange() {
  const int minimum = FeaturePage->MinWords->value();
  FilterPhraseList([minimum](PhraseListState& list) { RemovePhrasesShorterThan(list, minimum); });
}

void TForm1::MaxWordsChange() {
  const int maximum = FeaturePage->MaxWords->value();
  FilterPhraseList([maximum](PhraseListState& list) { RemovePhrasesLongerThan(list, maximum); });
}

// ---- The grid's menu and keys ----

void TForm1::PhraseGridPopupPopup() {
  const MainSession& s = *session_;
  // The two dictionary locks decide the menu items. The drag editor item also needs DragDictDlg to
  // exist.
  const PhraseMenuEnabled e = PhraseMenuRules(s.DictInfo.Locks.Inclusion, s.DictInfo.Locks.Exclusion);
  FeaturePage->PhraseToExclusion->setEnabled(e.ToExclusion);
  FeaturePage->DragPhraseBtn->setEnabled(e.DragEditor && DragDictDlg);
  FeaturePage->PhraseToCategorization->setEnabled(e.ToCategorization);
}

void TForm1::PhraseToExclusionClick() {
  QItemSelectionModel* selection = FeaturePage->PhraseGrid->selectionModel();
  if (!selection || PhraseList.Rows.empty()) return;
  std::vector<int> rows;
  // selectedRows() lists only rows whose every column is selected.
  for (const QModelIndex& i : selection->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> entries;
  // The rows are walked from the highest index down, and indexes beyond the list are skipped. For
  // example, a selection of 4, 1 and 7 is sorted to 1, 4, 7, which gives entries for 7, then 4,
  // then 1.
  for (auto r = rows.rbegin(); r != rows.rend(); ++r)
    if (*r < static_cast<int>(PhraseList.Rows.size()))
      entries.push_back(PhraseEntryText(PhraseList.Rows[static_cast<size_t>(*r)].Phrase));
  if (entries.empty()) return;
  // One save for the whole selection; nothing changes when it fails.
  if (!AddToExclusionListBox(entries)) return;
  // Rows are removed only after the save succeeded. RemovePhraseRows receives the whole sorted
  // index list.
  RemovePhraseRows(PhraseList, rows);
  // The selection is cleared first, so it cannot point at rows that have shifted after the
  // removal.
  FeaturePage->PhraseGrid->clearSelection();
  ShowPhraseRows();
}

void TForm1::PhraseKwicClick() {
  const QModelIndex current = FeaturePage->PhraseGrid->currentIndex();
  if (!current.isValid() || current.row() >= static_cast<int>(PhraseList.Rows.size())) return;
  const std::string word = PhraseEntryText(PhraseList.Rows[static_cast<size_t>(current.row())].Phrase);
  if (word.empty()) return;
  KwicDlg->SearchFor(2, word);  // "User defined"
}

void TForm1::PhraseGridKeyDown() {
  // Ctrl+Delete works only while included words are shown. It drops the current row from the list
  // and writes nothing to any dictionary.
  if (session_->State.Show != ShowMode::Included) return;
  const QModelIndex current = FeaturePage->PhraseGrid->currentIndex();
  if (!current.isValid() || current.row() >= static_cast<int>(PhraseList.Rows.size())) return;
  RemovePhraseRows(PhraseList, {current.row()});
  ShowPhraseRows();
}

// ---- Saving and printing ----

void TForm1::SavePhraseBtnClick() {
  // The grid is the source, so the rows are saved as they are shown now, sorted and filtered.
  const ViewGridSource grid(*FeaturePage->PhraseGrid);
  saveInfoDlg_->SaveTableToDisk(true, "Save Phrase list", grid);
}

void TForm1::PrintPhraseBtnClick() {
  QTableView& grid = *FeaturePage->PhraseGrid;
  // An empty list prints nothing. The title names the sort box's choice, even when a heading click
  // sorted the rows last.
  if (PhraseList.Rows.empty()) return;
  PrintTheGrid(ui_, PrintTitle, PhraseGridPrintTitle(FromQString(FeaturePage->SortPhraseBy->currentText())),
               GridPrintSourceOf(grid, GridKind::Phrase));
}

}  // namespace lexi
