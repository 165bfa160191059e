// The main window's vocabulary finder (page "Feature Extraction", inner
// page "Vocabulary Finder"): the search for unknown words, the minimum
// frequency, the buttons that queue and undo actions, and their
// application to the dictionary, the custom spelling dictionary and the
// data file.
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidgetItem>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "analysis/VocabularyFinder.h"
#include "analysis/WordReplacement.h"
#include "analysis/ui/KeywordRetrieveDialog.h"
#include "analysis/ui/KwicDialog.h"
#include "analysis/ui/ReplaceWithDialog.h"
#include "engine/UiHelpers.h"
#include "engine/ui/WaitCursor.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/ui/CategoryTreeEditing.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/SelectCategoryDialog.h"
#include "platform/Cp1252.h"

namespace lexi {

namespace mainwindowvocabulary_impl {

// The notebooks stay disabled while the search runs and come back on every
// way out of it.
class NotebooksDisabled {
 public:
  NotebooksDisabled(QWidget* main, QWidget* feature) : main_(main), feature_(feature) {
    main_->setEnabled(false);
    feature_->setEnabled(false);
  }
  NotebooksDisabled(const NotebooksDisabled&) = delete;
  NotebooksDisabled& operator=(const NotebooksDisabled&) = delete;
  ~NotebooksDisabled() {
    main_->setEnabled(true);
    feature_->setEnabled(true);
  }

 private:
  QWidget* main_;
  QWidget* feature_;
};

// The page's pass is running until the end of the scope.
class BusyFlag {
 public:
  explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;
  ~BusyFlag() { flag_ = false; }

 private:
  bool& flag_;
};

QTableWidgetItem* Cell(const std::string& text, bool number) {
  auto* item = new QTableWidgetItem(ToQString(text));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

}  // namespace mainwindowvocabulary_impl

void TForm1::WireVocabularyPage() {
  FeatureExtractionPage& p = *FeaturePage;
  p.WGrid->setHorizontalHeaderLabels({kWordGridHeaders[0], kWordGridHeaders[1]});
  p.WGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  p.WGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  p.WGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  p.WGrid->horizontalHeader()->setSectionsClickable(true);
  for (QPushButton* b : {p.FindWords, p.ApplyChangesBtn}) b->setEnabled(true);
  connect(p.FindWords, &QPushButton::clicked, this, &TForm1::FindWordsClick);
  connect(p.MinFreq, &QSpinBox::valueChanged, this, &TForm1::MinFreqChange);
  connect(p.WGrid, &QTableWidget::itemSelectionChanged, this, &TForm1::CheckWordButtons);
  connect(p.Actionlist, &QListWidget::itemSelectionChanged, this, &TForm1::CheckWordButtons);
  connect(p.Actionlist, &QListWidget::itemClicked, this, &TForm1::CheckWordButtons);
  connect(p.WGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TForm1::WGridClickSort);
  connect(p.GetKwik2, &QPushButton::clicked, this, &TForm1::GetKwik2Click);
  connect(p.ReplaceBtn, &QPushButton::clicked, this, &TForm1::ReplaceBtnClick);
  connect(p.ToCatBtn, &QPushButton::clicked, this, &TForm1::ToCatBtnClick);
  connect(p.ToSpellBtn, &QPushButton::clicked, this, &TForm1::ToSpellBtnClick);
  connect(p.RemoveActionBtn, &QPushButton::clicked, this, &TForm1::RemoveActionBtnClick);
  connect(p.ApplyChangesBtn, &QPushButton::clicked, this, &TForm1::ApplyChangesBtnClick);
  ReplaceWithDlg = new TReplaceWithDlg(this);
  ShowVocabularyRows();
}

void TForm1::ShowVocabularyRows() {
  using mainwindowvocabulary_impl::Cell;
  FeatureExtractionPage& p = *FeaturePage;
  QTableWidget& grid = *p.WGrid;
  const QSignalBlocker block(&grid);
  grid.clearSelection();
  grid.setRowCount(Vocabulary.GridRows());
  for (int r = 0; r < Vocabulary.GridRows(); ++r) {
    const bool data = r < static_cast<int>(Vocabulary.Rows.size());
    const UnknownWordRow row = data ? Vocabulary.Rows[static_cast<size_t>(r)] : UnknownWordRow{};
    grid.setItem(r, 0, Cell(row.Word, false));
    grid.setItem(r, 1, Cell(data ? std::to_string(row.Frequency) : std::string(), true));
  }
  const QSignalBlocker blockActions(p.Actionlist);
  p.Actionlist->clear();
  for (const SpellAction& a : Vocabulary.Actions) p.Actionlist->addItem(ToQString(a.Text));
  CheckWordButtons();
}

std::vector<int> TForm1::SelectedVocabularyRows() const {
  std::vector<int> rows;
  if (QItemSelectionModel* s = FeaturePage->WGrid->selectionModel())
    for (const QModelIndex& i : s->selectedRows()) rows.push_back(i.row());
  return lexi::SelectedWordRows(Vocabulary, std::move(rows));
}

void TForm1::CheckWordButtons() {
  FeatureExtractionPage& p = *FeaturePage;
  const WordButtonsEnabled e =
      lexi::CheckWordButtons(!SelectedVocabularyRows().empty(), !p.Actionlist->selectedItems().isEmpty());
  for (QPushButton* b : {p.ReplaceBtn, p.ToCatBtn, p.ToSpellBtn, p.GetKwik2}) b->setEnabled(e.WordButtons);
  p.RemoveActionBtn->setEnabled(e.RemoveAction);
}

// ---- The search ----

void TForm1::FindWordsClick() {
  MainSession& s = *session_;
  if (VocabularyBusy || (KeywordRetrieveDlg && KeywordRetrieveDlg->Busy())) return;
  const PassRun pass(ui_, kVocabularyPass);
  if (!pass) return;
  const mainwindowvocabulary_impl::BusyFlag busy(VocabularyBusy);
  const mainwindowvocabulary_impl::NotebooksDisabled disabled(Notebook, FeaturePage->Notebook2);
  VocabularyScanResult r;
  try {
    r = ScanUnknownWords(s.Spell, s.SpellerOptions(), s.Options, SearchInput(), ui_);
  } catch (const std::exception& e) {
    ShowErrorBox(ui_, e.what());
    EndingAfterVocabularyPass();
    return;
  }
  if (r.Error.empty()) {
    Vocabulary.Rows = std::move(r.Rows);
    ShowVocabularyRows();
  }
  EndingAfterVocabularyPass();
}

bool TForm1::DeferEndingDuringVocabularyPass(std::function<void()> ending) {
  if (!VocabularyBusy) return false;
  ui_.SetStopRequested(true);
  // The first ending asked for follows once the pass has returned.
  if (!vocabularyEnding_) vocabularyEnding_ = std::move(ending);
  return true;
}

void TForm1::EndingAfterVocabularyPass() {
  if (!vocabularyEnding_) return;
  // Queued: it runs once the pass's busy flag and guards have gone.
  QTimer::singleShot(0, this, std::exchange(vocabularyEnding_, nullptr));
}

void TForm1::MinFreqChange() {
  if (VocabularyBusy) return;  // the running pass holds the rows and the actions
  WaitCursor wait;
  RemoveRowsBelow(Vocabulary, FeaturePage->MinFreq->value());
  ShowVocabularyRows();
}

void TForm1::WGridClickSort(int column) {
  if (VocabularyBusy || Vocabulary.Rows.empty() || column < 0) return;
  vocabularyHeaderAscending_ = !(vocabularyHeaderColumn_ == column && vocabularyHeaderAscending_);
  vocabularyHeaderColumn_ = column;
  SortWordRows(Vocabulary, column, vocabularyHeaderAscending_);
  ShowVocabularyRows();
}

void TForm1::GetKwik2Click() {
  if (VocabularyBusy) return;  // the running pass holds the rows and the actions
  const int row = FeaturePage->WGrid->currentRow();
  if (row < 0 || row >= static_cast<int>(Vocabulary.Rows.size())) return;
  KwicDlg->SearchFor(2, Vocabulary.Rows[static_cast<size_t>(row)].Word);  // "User defined", floating
}

// ---- Queuing ----

void TForm1::ReplaceBtnClick() {
  if (VocabularyBusy) return;  // the running pass holds the rows and the actions
  const std::vector<int> rows = SelectedVocabularyRows();
  QueueReplaceActions(Vocabulary, rows, [this](const std::string& word) -> std::optional<std::string> {
    ReplaceWithDlg->Prepare(word, session_->Spell.Suggest(word));
    if (ReplaceWithDlg->exec() != QDialog::Accepted) return std::nullopt;
    const std::string replacement = ReplaceWithDlg->Replacement();
    if (FromQString(ToQString(replacement).trimmed()).empty()) return std::nullopt;
    return replacement;
  });
  ShowVocabularyRows();
}

void TForm1::ToCatBtnClick() {
  if (VocabularyBusy) return;  // the running pass holds the rows and the actions
  const std::vector<int> rows = SelectedVocabularyRows();
  if (rows.empty()) return;
  TSelectCategoryDlg* dialog = DictPage->Editing().SelectCategoryDlg;
  if (!dialog || dialog->exec() != QDialog::Accepted) return;
  QueueCategorizeActions(Vocabulary, rows, session_->ChosenCategory);
  ShowVocabularyRows();
}

void TForm1::ToSpellBtnClick() {
  if (VocabularyBusy) return;  // the running pass holds the rows and the actions
  QueueAddWordActions(Vocabulary, SelectedVocabularyRows());
  ShowVocabularyRows();
}

void TForm1::RemoveActionBtnClick() {
  if (VocabularyBusy) return;  // the running pass holds the rows and the actions
  std::vector<int> actions;
  for (QListWidgetItem* item : FeaturePage->Actionlist->selectedItems())
    actions.push_back(FeaturePage->Actionlist->row(item));
  UndoSpellActions(Vocabulary, std::move(actions));
  ShowVocabularyRows();
}

// ---- Applying ----

void TForm1::ApplyChangesBtnClick() {
  MainSession& s = *session_;
  if (VocabularyBusy || (KeywordRetrieveDlg && KeywordRetrieveDlg->Busy())) return;
  // One pass from the first action to the last replacement: a close asked
  // for before the replacements stops them (the Stop flag it sets is not
  // cleared by the replacement step, which joins this pass).
  const PassRun pass(ui_, kReplacementPass);
  if (!pass) return;
  const mainwindowvocabulary_impl::BusyFlag busy(VocabularyBusy);
  const mainwindowvocabulary_impl::NotebooksDisabled disabled(Notebook, FeaturePage->Notebook2);
  WaitCursor wait;
  SpellActionHooks hooks;
  hooks.NormalizeCase = [&s](std::string_view w) {
    return s.Options.CaseSensitive ? std::string(w) : cp1252::ToUpper(w);
  };
  hooks.AddInclusionWord = [this](const std::string& word, const std::string& path) {
    return DictPage->Editing().Editor().AddInclusionWord(word, path) != nullptr;
  };
  hooks.AddCustomWord = [this, &s](const std::string& word) { return s.Spell.AddWord(word, ui_); };
  hooks.ApplyReplacements = [this, &s](const std::vector<ReplacementPair>& pairs) {
    ReplacementRequest request{s.Command.TextVariables, s.DM.Table1().Path(), s.IndexFileName};
    return ApplyReplacements(s.DM, request, pairs, ui_);
  };
  hooks.TextsChanged = [this, &s] {
    // The frequency grid and the crosstab show counts of the old texts.
    SetRecountNeeded(s.State);
    ShowWordGridOutdated();
    ShowCrosstabOutdated();
  };
  hooks.ShowError = [this](const std::string& message) { ShowErrorBox(ui_, message); };
  ApplySpellActions(Vocabulary.Actions, hooks);
  ShowVocabularyRows();
  EndingAfterVocabularyPass();
}

}  // namespace lexi
