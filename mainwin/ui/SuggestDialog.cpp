/*
 * Runs the non-modal word-suggestion dialog and a small "dictionary not found" notice. TSuggestDlg
 * fills two outline pages, synonyms and inflected forms, from the Suggest hook. It counts the
 * ticked word nodes per page in counts_, and on Add passes each ticked word with its heading to
 * AddInclusionWord. The running_ flag blocks a second run and any close while a run is in
 * progress. Every way of closing goes through AgreeToClose, which asks before discarding ticks.
 * Each hook is checked before it is called.
 */
#include "mainwin/ui/SuggestDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/ui/HelpKey.h"
#include "mainwin/ui/OutlineView.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

namespace {

// The word of a node: on "Synonyms" the text before " (", on "Inflected
// Forms" the whole text.
std::string NodeWord(int page, const std::string& text) { return page == 0 ? text.substr(0, text.find(" (")) : text; }

}  // namespace

TSuggestDlg::TSuggestDlg(UiServices& ui, Hooks hooks, QWidget* parent)
    : QDialog(parent), ui_(ui), hooks_(std::move(hooks)) {
  setObjectName("SuggestDlg");
  setWindowTitle(kSuggestCaption);
  setMinimumSize(260, 260);
  // Opens with room for both tabs and a list of long category entries.
  resize(440, 500);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
  // Non-modal, so the windows behind stay usable while the dialog is open.
  setModal(false);
  AddHelpKey(this, ui_, kSuggestHelpTopic);
  auto* layout = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  Pages->setObjectName("Pages");
  Suggestions = new OutlineView(ui_, Pages);
  Suggestions->setObjectName("Suggestions");
  Suggestions2 = new OutlineView(ui_, Pages);
  Suggestions2->setObjectName("Suggestions2");
  Pages->addTab(Suggestions, "Synonyms");
  Pages->addTab(Suggestions2, "Inflected Forms");
  layout->addWidget(Pages, 1);
  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  buttons->addStretch(1);
  AddBtn = button("AddBtn", "Add");
  CloseBtn = button("CloseBtn", "Close");
  StopBtn = button("StopBtn", "&Stop");
  RefreshBtn = button("RefreshBtn", "&Refresh");
  buttons->addStretch(1);
  layout->addLayout(buttons);
  AddBtn->setEnabled(false);
  StopBtn->hide();
  RefreshBtn->hide();
  for (int page = 0; page < 2; ++page) {
    OutlineView* view = Tree(page);
    // Check boxes, whose glyphs are the plus-minus pictures.
    view->Outline().OutlineStyle = TOutlineStyle::osText;
    view->Outline().SetShowCheckBox(true);
    view->PicturePlus = OutlineView::CheckedGlyph();
    view->PictureMinus = OutlineView::UncheckedGlyph();
    view->Relayout();
    // The outline reports ticks by node index; capturing the page lets each tree update its own
    // count.
    view->Outline().OnChecked = [this, page](int index) { ItemChecked(page, index); };
    connect(view, &QAbstractItemView::clicked, this, [this] { PageClicked(); });
  }
  // A tab-bar click is handled only after the event loop turns, once the tab has switched, so
  // PageClicked reads the new index; currentChanged also covers keyboard switches.
  connect(Pages, &QTabWidget::tabBarClicked, this, [this] { QTimer::singleShot(0, this, [this] { PageClicked(); }); });
  connect(Pages, &QTabWidget::currentChanged, this, [this] { PageClicked(); });
  connect(AddBtn, &QPushButton::clicked, this, &TSuggestDlg::AddBtnClick);
  connect(CloseBtn, &QPushButton::clicked, this, &TSuggestDlg::CloseBtnClick);
  connect(StopBtn, &QPushButton::clicked, this, [this] { ui_.SetStopRequested(true); });
  connect(RefreshBtn, &QPushButton::clicked, this, [this] {
    RefreshBtn->hide();
    SuggestWords();
  });
}

void TSuggestDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Without a thesaurus the Synonyms tab is disabled and Inflected Forms is shown instead.
  const bool noThesaurus = hooks_.NoThesaurus && hooks_.NoThesaurus();
  if (noThesaurus) Pages->setCurrentIndex(1);
  Pages->setTabEnabled(0, !noThesaurus);
}

void TSuggestDlg::ItemChecked(int page, int index) {
  TOutlineNodePlus* node = Tree(page)->Outline().GetItem(index);
  // Nodes below level 2 are the category headings that Fill adds at the top.
  if (node->Level() < 2) {
    // A heading is never ticked, also once "Add" has taken all its words.
    if (node->Checked()) node->SetChecked(false);
    Tree(page)->viewport()->update();
    return;
  }
  // The count follows each word tick: ticking three words and unticking one leaves 2, which
  // enables Add and is the number MayClose asks about.
  counts_[static_cast<size_t>(page)] += node->Checked() ? 1 : -1;
  PageClicked();
}

void TSuggestDlg::PageClicked() {
  // During a run SuggestWords manages the buttons and calls this itself once the run ends.
  if (running_) return;
  const int page = Pages->currentIndex();
  const bool enabled = counts_[static_cast<size_t>(page)] > 0;
  AddBtn->setEnabled(enabled);
  TOutlineNodePlus* current = Tree(page)->Outline().Current();
  std::string caption = kSuggestCaption;
  if (enabled && current) {
    // For a word node the title names its parent heading; for a heading, its own text.
    TOutlineNodePlus* heading = current->Level() > 1 ? current->Parent() : current;
    caption += " - " + heading->Text();
  }
  setWindowTitle(ToQString(caption));
  // Definitions are requested only for word nodes, and only while the ViewDefinition hook returns
  // true.
  if (current && current->Level() > 1 && hooks_.ViewDefinition && hooks_.ViewDefinition() && hooks_.ShowDefinition)
    hooks_.ShowDefinition(NodeWord(page, current->Text()));
}

void TSuggestDlg::Fill(OutlineView* view, const std::vector<SuggestionHeading>& headings) {
  TOutlineCPlus& o = view->Outline();
  o.BeginUpdate();
  for (const SuggestionHeading& h : headings) {
    const int top = o.Add(0, h.Category);
    // Add returns 0 when no node was added; that heading and its words are skipped.
    if (top == 0) continue;
    o.GetItem(top)->SetChecked(false);
    for (const std::string& w : h.Words)
      if (const int i = o.Add(top, w)) o.GetItem(i)->SetChecked(false);
  }
  o.EndUpdate();
  // Every word in sight: the headings open.
  o.FullExpand();
}

void TSuggestDlg::EmptyTrees() {
  Suggestions->Outline().Clear();
  Suggestions2->Outline().Clear();
  counts_ = {0, 0};
}

void TSuggestDlg::SuggestWords() {
  // While a run is in progress, or when there is no Suggest hook, nothing happens.
  if (running_ || !hooks_.Suggest) return;
  // Trees and counts are emptied before the run, so old ticks never mix with new results.
  EmptyTrees();
  bool started = false;
  running_ = true;
  // The callback runs only if Suggest calls it: wait cursor, Stop in place of Add and Close, and
  // the dialog shown and raised. The started flag then decides whether the cursor is restored,
  // keeping the override-cursor stack balanced.
  const SuggestResult r = hooks_.Suggest([this, &started] {
    started = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StopBtn->show();
    AddBtn->setEnabled(false);
    AddBtn->hide();
    CloseBtn->hide();
    show();
    raise();
  });
  // Cleared before filling, so the closing PageClicked is not skipped.
  running_ = false;
  Fill(Suggestions, r.Synonyms);
  Fill(Suggestions2, r.Inflected);
  AddBtn->show();
  CloseBtn->show();
  StopBtn->hide();
  if (started) QApplication::restoreOverrideCursor();
  PageClicked();
}

void TSuggestDlg::AddBtnClick() {
  const int page = Pages->currentIndex();
  TOutlineCPlus& o = Tree(page)->Outline();
  // Goes from the last index down, so deleting item i does not shift the items still to be
  // visited.
  for (int i = o.GetItemCount(); i >= 1; --i) {
    TOutlineNodePlus* node = o.GetItem(i);
    // Only ticked word nodes without children are added; headings are passed over.
    if (!node->Checked() || node->GetHasItems() || node->Level() < 2) continue;
    const std::string word = NodeWord(page, node->Text());
    const std::string category = node->Parent()->Text();
    if (hooks_.AddInclusionWord && hooks_.AddInclusionWord(word, category)) {
      o.Delete(i);
    } else {
      // Skipped: it stays, unticked, so the page's count stays true.
      node->SetChecked(false);
    }
  }
  // Every ticked word on this page was either deleted or unticked, so the count is zero.
  counts_[static_cast<size_t>(page)] = 0;
  if (hooks_.SaveTreeAndSetLevelLimit) hooks_.SaveTreeAndSetLevelLimit();
  AddBtn->setEnabled(false);
  // Refresh is offered after an Add; it hides itself and runs SuggestWords again.
  RefreshBtn->show();
  Tree(page)->viewport()->update();
  PageClicked();
}

bool TSuggestDlg::MayClose() {
  // Ticks on both pages count: 2 on Synonyms and 1 on Inflected Forms asks about 3 words.
  const int ticked = counts_[0] + counts_[1];
  if (ticked == 0) return true;
  return ui_.AskYesNo("Are you sure you want to quit this dialog without adding the selected " + std::to_string(ticked) +
                      " word(s)?");
}

void TSuggestDlg::CloseBtnClick() { close(); }

// Every way of closing comes here once: closeEvent and Escape's reject. A
// close agreed to empties both pages, as "Close" does.
bool TSuggestDlg::AgreeToClose() {
  if (running_) return false;  // a run ends first: "&Stop" is the way out
  // Inside the base close or reject that an earlier agreement started, the answer is already yes.
  if (closing_) return true;
  if (!MayClose()) return false;
  EmptyTrees();
  return true;
}

void TSuggestDlg::closeEvent(QCloseEvent* event) {
  if (!AgreeToClose()) {
    event->ignore();
    return;
  }
  // QDialog's own closeEvent rejects: that asks nothing again.
  const QScopedValueRollback<bool> agreed(closing_, true);
  // closing_ is true only during this call and is restored on return, so AgreeToClose says yes to
  // the reject it triggers.
  QDialog::closeEvent(event);
}

void TSuggestDlg::reject() {
  // Escape arrives here; a refusal keeps the dialog open.
  if (!AgreeToClose()) return;
  // Set for the base reject only, for the same reason as in closeEvent.
  const QScopedValueRollback<bool> agreed(closing_, true);
  QDialog::reject();
}

// A plain notice: SetPanelText puts a message in the sunken panel, and the link opens a help
// topic.
TDictNotFound::TDictNotFound(UiServices& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  setObjectName("DictNotFound");
  setWindowTitle("Dictionary not found!");
  auto* layout = new QVBoxLayout(this);
  Panel = new QLabel("dictionary file not found!", this);
  Panel->setObjectName("Panel");
  Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel->setAlignment(Qt::AlignCenter);
  Label1 = new QLabel("To obtain this dictionary file, visit our web site at:", this);
  Label1->setObjectName("Label1");
  // No web address is built in: the link opens our own help page on where
  // spelling dictionaries come from.
  Link = new QLabel("<a href=\"help\">Spelling dictionaries for Lexitune</a>", this);
  Link->setObjectName("Link");
  Link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // The link's href is not read; any activation opens the spelling-dictionaries help topic.
  connect(Link, &QLabel::linkActivated, this, [this] { ui_.ShowHelpTopic(kSpellingDictionariesHelpTopic); });
  OkBtn = new QPushButton("OK", this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(Panel);
  layout->addWidget(Label1);
  layout->addWidget(Link);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(OkBtn);
  row->addStretch(1);
  layout->addLayout(row);
}

void TDictNotFound::SetPanelText(const std::string& text) { Panel->setText(ToQString(text)); }

}  // namespace lexi
