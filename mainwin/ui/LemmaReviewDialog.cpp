/*
 * Builds the lemmatization review dialog around one LemmaReview, which is created under a wait
 * cursor. The first tab shows the review's Rows in a read-only table through
 * SubstitutionTableModel. The second tab lists the exception entries. Each action calls the
 * review, and ShowList refills the list from the review's entries whenever that action reports a
 * change. RefreshButtons follows every action, and also runs on focus, key, selection and
 * activation events. Every close goes through done, where the review's CloseQuery may keep the
 * dialog open.
 */
#include "mainwin/ui/LemmaReviewDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <vector>

#include "engine/ui/WaitCursor.h"
#include "mainwin/ui/EnterExceptionDialog.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/SubstitutionTableModel.h"

namespace lexi {

TTestLemDLG::TTestLemDLG(const std::filesystem::path& programFolder, const std::string& language,
                         const std::filesystem::path& tempFolder, UiServices& ui, std::function<void()> saved,
                         QWidget* parent)
    : QDialog(parent) {
  setObjectName("TestLemDLG");
  setWindowTitle("Review Lemmatization");
  {
    // The wait cursor lasts only for this block; it is restored when hourglass is destroyed at the
    // closing brace.
    const WaitCursor hourglass;
    review_ = std::make_unique<LemmaReview>(programFolder, language, tempFolder, ui);
  }
  // Saved is set only after the LemmaReview exists, so its constructor does not receive the
  // callback.
  review_->Saved = std::move(saved);
  // Build must come first: ShowList and RefreshButtons use ExList and the buttons, which are null
  // until Build creates them.
  Build();
  ShowList();
  RefreshButtons();
}

TTestLemDLG::~TTestLemDLG() = default;

void TTestLemDLG::Build() {
  auto* layout = new QVBoxLayout(this);
  Notebook = new QTabWidget(this);
  Notebook->setObjectName("Notebook");
  layout->addWidget(Notebook);

  auto* words = new QWidget(Notebook);
  auto* wordsLayout = new QVBoxLayout(words);
  Grid1 = new QTableView(words);
  Grid1->setObjectName("Grid1");
  // The model is given review_->Rows, so review_ has to exist before Build runs.
  model_ = new SubstitutionTableModel(review_->Rows, this);
  Grid1->setModel(model_);
  Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid1->verticalHeader()->hide();
  Grid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  Grid1->horizontalHeader()->setSectionsClickable(true);
  // Selected text is drawn white in both the active and the inactive colour groups, so it looks
  // the same whether or not the dialog has focus.
  QPalette palette = Grid1->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    palette.setColor(group, QPalette::HighlightedText, Qt::white);
  Grid1->setPalette(palette);
  // A click on a header calls the model's SortBy with the clicked section's index.
  connect(Grid1->horizontalHeader(), &QHeaderView::sectionClicked, model_, &SubstitutionTableModel::SortBy);
  GridPopup = new QMenu(Grid1);
  GridPopup->setObjectName("GridPopup");
  KeepInvariant1 = GridPopup->addAction("Keep invariant");
  Substitute1 = GridPopup->addAction("Substitute with...");
  Grid1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Grid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { GridPopup->popup(Grid1->viewport()->mapToGlobal(at)); });
  connect(KeepInvariant1, &QAction::triggered, this, &TTestLemDLG::KeepInvariantClick);
  connect(Substitute1, &QAction::triggered, this, &TTestLemDLG::SubstituteClick);
  CloseBtn1 = new QPushButton("Close editor", words);
  CloseBtn1->setObjectName("CloseBtn1");
  auto* wordsButtons = new QHBoxLayout;
  wordsButtons->addStretch(1);
  wordsButtons->addWidget(CloseBtn1);
  wordsLayout->addWidget(Grid1);
  wordsLayout->addLayout(wordsButtons);
  Notebook->addTab(words, "Substituted words");

  auto* exceptions = new QWidget(Notebook);
  auto* exLayout = new QVBoxLayout(exceptions);
  ExList = new QListWidget(exceptions);
  ExList->setObjectName("ExList");
  ExList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Key releases and focus-in on the list refresh the buttons (see eventFilter), because the
  // delete button depends on the list having focus.
  ExList->installEventFilter(this);
  // itemClicked is needed besides itemSelectionChanged, because clicking an item that is already
  // selected changes no selection.
  connect(ExList, &QListWidget::itemClicked, this, &TTestLemDLG::RefreshButtons);
  connect(ExList, &QListWidget::itemSelectionChanged, this, &TTestLemDLG::RefreshButtons);
  auto tool = [exceptions](QStyle::StandardPixmap icon, const char* name) {
    auto* b = new QToolButton(exceptions);
    b->setObjectName(name);
    b->setIcon(exceptions->style()->standardIcon(icon));
    return b;
  };
  DelExcBtn = tool(QStyle::SP_TrashIcon, "DelExcBtn");
  SpeedButton5 = tool(QStyle::SP_FileIcon, "SpeedButton5");
  SaveExcBtn = tool(QStyle::SP_DialogSaveButton, "SaveExcBtn");
  connect(DelExcBtn, &QToolButton::clicked, this, &TTestLemDLG::DelExcBtnClick);
  // An empty word opens the exception dialog with a blank "Original:" field.
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { AddEntry(""); });
  connect(SaveExcBtn, &QToolButton::clicked, this, &TTestLemDLG::SaveExcBtnClick);
  CloseBtn2 = new QPushButton("Close editor", exceptions);
  CloseBtn2->setObjectName("CloseBtn2");
  auto* exButtons = new QHBoxLayout;
  for (QToolButton* b : {DelExcBtn, SpeedButton5, SaveExcBtn}) exButtons->addWidget(b);
  exButtons->addStretch(1);
  exButtons->addWidget(CloseBtn2);
  exLayout->addWidget(ExList);
  exLayout->addLayout(exButtons);
  Notebook->addTab(exceptions, "Exception list");

  // Both Close buttons reject, which goes through done, where CloseQuery can stop the close.
  for (QPushButton* b : {CloseBtn1, CloseBtn2}) connect(b, &QPushButton::clicked, this, &QDialog::reject);
  resize(560, 420);
}

void TTestLemDLG::ShowList() {
  // The list is rebuilt from scratch, so any earlier selection in it is lost.
  ExList->clear();
  for (const std::string& entry : review_->List.Entries()) ExList->addItem(ToQString(entry));
}

void TTestLemDLG::RefreshButtons() {
  SaveExcBtn->setEnabled(review_->SaveEnabled());
  // Counts only when the list both has a current item and holds the focus.
  const bool focused = ExList->currentItem() != nullptr && ExList->hasFocus();
  // The button can also be enabled by focus alone; with nothing selected, DelExcBtnClick returns
  // without doing anything.
  DelExcBtn->setEnabled(!ExList->selectedItems().isEmpty() || focused);
}

std::string TTestLemDLG::SelectedWord() const {
  const QModelIndexList rows = Grid1->selectionModel()->selectedRows();
  if (rows.isEmpty()) return {};
  // The row taken is the first selected one (the selection is single), and column 0 is the word.
  return review_->Rows[static_cast<size_t>(rows.front().row())][0];
}

void TTestLemDLG::KeepInvariantClick() {
  // The list is refilled only when KeepInvariant reports a change; the buttons are refreshed
  // either way.
  if (review_->KeepInvariant(SelectedWord())) ShowList();
  RefreshButtons();
}

void TTestLemDLG::SubstituteClick() { AddEntry(SelectedWord()); }

void TTestLemDLG::AddEntry(const std::string& word) {
  TEnterExceptionDlg dialog(word, this);
  // Thanks to short-circuiting, AddException runs only after OK, and ShowList only when it returns
  // true. Both fields are converted back with FromQString before being passed.
  if (dialog.exec() == QDialog::Accepted &&
      review_->AddException(FromQString(dialog.FromS->text()), FromQString(dialog.ToS->text())))
    ShowList();
  RefreshButtons();
}

void TTestLemDLG::DelExcBtnClick() {
  std::vector<size_t> rows;
  // The rows are gathered in the order selectedItems gives them, which is not sorted, and are
  // passed to DeleteEntries as they are.
  for (const QListWidgetItem* item : ExList->selectedItems()) rows.push_back(static_cast<size_t>(ExList->row(item)));
  if (rows.empty()) return;
  review_->DeleteEntries(rows);
  ShowList();
  RefreshButtons();
}

void TTestLemDLG::SaveExcBtnClick() {
  review_->Save();
  RefreshButtons();
}

void TTestLemDLG::done(int result) {
  // Either "Close editor", Esc or the window's frame: a modified list is
  // offered for saving first.
  if (!review_->CloseQuery()) {
    // The dialog stays open; the save button may have changed, since the query can have saved the
    // list.
    RefreshButtons();
    return;
  }
  QDialog::done(result);
}

bool TTestLemDLG::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ExList && (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusIn))
    RefreshButtons();
  // The filter never consumes an event: each one goes on to the base class.
  return QDialog::eventFilter(watched, event);
}

void TTestLemDLG::changeEvent(QEvent* event) {
  // Each time the dialog becomes the active window again, for example after the exception dialog
  // closes, the buttons are brought up to date.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) RefreshButtons();
  QDialog::changeEvent(event);
}

}  // namespace lexi
