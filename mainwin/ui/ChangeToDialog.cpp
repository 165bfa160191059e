/*
 * Builds the dialog that adds words, phrases or categories to the dictionary, or picks a changed
 * entry's weight and location, over a copy of the category tree. ShowForm sets the mode and the
 * visible buttons, then Activate reloads the copy into the tree view, selects the stored location
 * and focuses the text box before the modal loop runs. AddBtnClick passes the typed text to the
 * editor and clears it only when something was filed. Finish and reject store the selected
 * location first, so the next showing reopens at it.
 */
#include "mainwin/ui/ChangeToDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "engine/UiHelpers.h"
#include "engine/ui/WaitCursor.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/DictionaryCommands.h"
#include "mainwin/MainSession.h"
#include "mainwin/ui/CategoryTreeLook.h"
#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/DictionaryDialogControls.h"
#include "mainwin/ui/PageControls.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

using dictdialogs::Button;

TChangeToDlg::TChangeToDlg(MainSession& session, CategoryTreeEditor& editor, QWidget* parent)
    : QDialog(parent), s_(session), editor_(editor) {
  setObjectName("ChangeToDlg");
  setWindowTitle("Add Words/Phrases");
  FromStr = new QLineEdit(this);
  FromStr->setObjectName("FromStr");
  FromStr->setToolTip("Use spaces to separate multiple items and\r\nthe underscore character to join words in phrases");
  WordPanel = new QLabel("Words or phrases:", this);
  WordPanel->setObjectName("WordPanel");
  WordPanel->setBuddy(FromStr);
  // MakeWeightControls fills ToWeight, SpinButton1, SpinUp and SpinDown through its parameters, so
  // WeightLbl's buddy can only be set after this call.
  dictdialogs::MakeWeightControls(this, ToWeight, SpinButton1, SpinUp, SpinDown);
  WeightLbl = new QLabel("&Weight:", this);
  WeightLbl->setBuddy(ToWeight);
  // model_ is set here and maps between view indexes and CategoryItem pointers in Activate,
  // SelectedCopyItem and AddBtnClick.
  ToStr = dictdialogs::CopyTreeView(this, copy_.Tree, model_);
  ToStr->setRootIsDecorated(false);
  ToStr->setItemsExpandable(false);
  // The location tree shows neither expand buttons nor lines.
  ToStr->setStyleSheet("QTreeView::branch { image: none; border-image: none; }");
  ToStr->setIndentation(12);
  LocationLbl = new QLabel("&Location:", this);
  LocationLbl->setBuddy(ToStr);
  CatPanel = new QWidget(this);
  CatPanel->setObjectName("CatPanel");
  auto* cat = new QHBoxLayout(CatPanel);
  cat->setContentsMargins(0, 0, 0, 0);
  AddLbl = new QLabel("Add:", CatPanel);
  MainCategory = pagecontrols::Radio(CatPanel, "&Main category", "MainCategory");
  Categories = pagecontrols::Radio(CatPanel, "&Sub-category", "Categories");
  Words = pagecontrols::Radio(CatPanel, "&Words", "Words");
  // Words starts checked but stays hidden: word entry is the default, Ctrl+W returns to it, and
  // change mode forces it.
  Words->setChecked(true);
  Words->hide();
  cat->addWidget(AddLbl);
  cat->addWidget(MainCategory);
  cat->addWidget(Categories);
  cat->addWidget(Words);
  cat->addStretch();
  AddBtn = Button(this, "&Add", "AddBtn");
  CloseBtn = Button(this, "&Close", "CloseBtn");
  OKBtn = Button(this, "OK", "OKBtn");
  CancelBtn = Button(this, "Cancel", "CancelBtn");
  AddClose = Button(this, "&X", "AddClose");
  AddClose->setFixedWidth(28);
  HelpBtn = Button(this, "Help", "HelpBtn");

  auto* grid = new QGridLayout(this);
  // One of the two shows at a time (see Activate).
  grid->addWidget(WordPanel, 0, 0, 1, 3);
  grid->addWidget(CatPanel, 0, 0, 1, 3);
  auto* textRow = new QHBoxLayout;
  textRow->addWidget(FromStr, 1);
  textRow->addWidget(AddClose);
  grid->addLayout(textRow, 1, 0, 1, 3);
  auto* weightRow = new QHBoxLayout;
  weightRow->addWidget(WeightLbl);
  weightRow->addWidget(ToWeight);
  weightRow->addWidget(SpinButton1);
  weightRow->addStretch();
  grid->addLayout(weightRow, 2, 0, 1, 3);
  grid->addWidget(LocationLbl, 3, 0, 1, 3);
  grid->addWidget(ToStr, 4, 0, 1, 3);
  // Only the tree's row stretches, so extra height goes to the location list.
  grid->setRowStretch(4, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {AddBtn, OKBtn, CancelBtn, CloseBtn, HelpBtn}) buttons->addWidget(b);
  grid->addLayout(buttons, 5, 0, 1, 3);

  connect(FromStr, &QLineEdit::textChanged, this, &TChangeToDlg::FromStrChanged);
  connect(ToWeight, &QLineEdit::textChanged, this, [this](const QString& text) {
    // A blank or all-space weight leaves the session's last weight in place; anything else is
    // stored at once, trimmed.
    if (!text.trimmed().isEmpty()) s_.WordAdding.Weight = FromQString(text.trimmed());
  });
  for (QRadioButton* r : {MainCategory, Categories, Words})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // toggled also fires for the button being switched off; only the one switched on triggers a
      // relayout.
      if (on) LayoutForChoice();
    });
  connect(AddBtn, &QPushButton::clicked, this, &TChangeToDlg::AddBtnClick);
  connect(AddClose, &QPushButton::clicked, this, [this] {
    // The dialog closes as accepted even when the add filed nothing.
    AddBtnClick();
    Finish(QDialog::Accepted);
  });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { Finish(QDialog::Accepted); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { Finish(QDialog::Accepted); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { Finish(QDialog::Rejected); });
  connect(HelpBtn, &QPushButton::clicked, this, [this] { s_.Ui.ShowHelpTopic(kHelpButtonContext); });
  // Ctrl+W and Ctrl+C reach the dialog before any of its controls.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  setMinimumSize(335, 300);
  resize(380, 420);
}

TChangeToDlg::~TChangeToDlg() = default;

std::string TChangeToDlg::Text() const { return FromQString(FromStr->text()); }

std::string TChangeToDlg::Weight() const { return FromQString(ToWeight->text().trimmed()); }

void TChangeToDlg::PrepareChange(const std::string& word, const std::string& weight, const std::string& location) {
  FromStr->setText(ToQString(word));
  ToWeight->setText(ToQString(weight));
  s_.WordAdding.CategoryLocation = location;
}

int TChangeToDlg::ShowForm(bool addMode, bool singleAdd) {
  addMode_ = addMode;
  // Single-add needs add mode: ShowForm(false, true) still behaves as change mode.
  singleAdd_ = addMode && singleAdd;
  added_ = false;
  OKBtn->setText(singleAdd_ ? "Add" : "OK");
  AddLbl->setText(addMode ? "Add:" : "Word:");
  AddBtn->setVisible(addMode);
  AddClose->setVisible(addMode);
  for (QRadioButton* r : {MainCategory, Categories}) r->setVisible(addMode);
  if (!addMode) {
    Words->setChecked(true);
    CloseBtn->hide();
    OKBtn->show();
    CancelBtn->show();
  } else if (singleAdd_) {
    SingleAddButtons();
  } else {
    CloseBtn->show();
    OKBtn->hide();
    CancelBtn->hide();
  }
  // The dialog can grow no larger than the primary screen's available area; with no primary screen
  // the limit is left unchanged.
  if (QScreen* screen = QApplication::primaryScreen()) setMaximumSize(screen->availableSize());
  Activate();
  return exec();
}

void TChangeToDlg::SingleAddButtons() {
  // In single-add mode an empty box offers only Close; once anything is typed, OK (captioned
  // "Add") and Cancel replace it.
  const bool typed = !FromStr->text().isEmpty();
  OKBtn->setVisible(typed);
  CancelBtn->setVisible(typed);
  CloseBtn->setVisible(!typed);
}

void TChangeToDlg::Activate() {
  const bool words = Words->isChecked();
  // Change mode shows "Word:" on the category panel in the same place.
  WordPanel->setVisible(words && addMode_);
  CatPanel->setVisible(!words || !addMode_);
  setWindowTitle(words ? "Add Words/Phrases" : "Add Categories");
  // Only the main tree's point size is copied; the view keeps its own font family and style.
  if (TreeFont) {
    QFont font = ToStr->font();
    font.setPointSize(TreeFont().pointSize());
    ToStr->setFont(font);
  }
  if (TreeLineHeight && TreeLineHeight() > 0) SetTreeLineHeight(ToStr, TreeLineHeight());
  // Re-filters the text because the forbidden characters differ between word and category entry.
  FromStrChanged();
  {
    WaitCursor wait;
    // The view stays hidden while the copy is reread from the file named by Options.ChangeL; the
    // known entries and the tree's generation are recorded with it.
    ToStr->hide();
    LoadDictionaryCopy(copy_, StoredPathFile(s_.Options.ChangeL), CopyKind::Words, s_.Ui);
    s_.WordAdding.ExistingEntries = copy_.Entries;
    s_.WordAdding.TreeGeneration = s_.Tree.Generation();
    ToStr->expandAll();
    ToStr->show();
  }
  CategoryItem* item = copy_.ItemOfLocation(s_.WordAdding.CategoryLocation);
  // A location that is not found in the reloaded copy falls back to the root.
  if (!item) item = copy_.Root();
  const QModelIndex index = model_->IndexOf(item);
  ToStr->setCurrentIndex(index);
  ToStr->scrollTo(index);
  FromStr->setFocus();
  LayoutForChoice();
}

void TChangeToDlg::LayoutForChoice() {
  // With "Main category" the location is the top level: the tree's choice
  // shows silver.
  QPalette palette = ToStr->palette();
  const QPalette normal = QApplication::palette(ToStr);
  const bool main = MainCategory->isChecked();
  palette.setColor(QPalette::Text, main ? QColor(Qt::lightGray) : normal.color(QPalette::WindowText));
  palette.setColor(QPalette::Highlight, main ? QColor(0xC0, 0xC0, 0xC0) : normal.color(QPalette::Highlight));
  ToStr->setPalette(palette);
  // Any other choice restores the application's palette colours; the weight controls show only for
  // word entry.
  const bool words = Words->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(WeightLbl), static_cast<QWidget*>(ToWeight), SpinButton1})
    w->setVisible(words);
}

void TChangeToDlg::FromStrChanged() {
  // Items never hold "(" or ")" and category names never "=".
  dictdialogs::FilterTyping(FromStr, !s_.Options.CaseSensitive, Words->isChecked() ? "()" : "()=");
  if (singleAdd_) SingleAddButtons();
}

CategoryItem* TChangeToDlg::SelectedCopyItem() const {
  CategoryItem* item = model_->ItemOf(ToStr->currentIndex());
  // With no current index the root is used, so callers always get an item.
  return item ? item : copy_.Root();
}

void TChangeToDlg::StoreLocation() { s_.WordAdding.CategoryLocation = LocationOfCopyPath(SelectedCopyItem()->FullPath()); }

void TChangeToDlg::AddBtnClick() {
  const std::string text = Text();
  bool landed = false;
  if (Words->isChecked()) {
    // The location is stored first so the words go to the tree's current selection, not to the one
    // stored at activation.
    StoreLocation();
    if (!Weight().empty()) s_.WordAdding.Weight = Weight();
    landed = editor_.AddAllInclusionWOrds(text, s_.WordAdding.CategoryLocation) > 0;
    if (landed) SetRecountNeeded(s_.State);
  } else {
    // Main category ignores the selection and adds under the root; Sub-category adds under the
    // selected item, or under the root when nothing is selected.
    CategoryItem* parent = MainCategory->isChecked() ? copy_.Root() : SelectedCopyItem();
    const auto added = editor_.AddCategories(copy_, parent, text);
    if (!added.empty()) {
      // The new category is selected, so a following sub-category add goes beneath it.
      ToStr->setExpanded(model_->IndexOf(added.back()->Parent()), true);
      ToStr->setCurrentIndex(model_->IndexOf(added.back()));
      ToStr->scrollTo(model_->IndexOf(added.back()));
      SetRecountNeeded(s_.State);
      landed = true;
    }
  }
  // Changed runs even when nothing landed.
  if (Changed) Changed();
  // Refused or unsaved text stays for the user to correct.
  if (!landed) return;
  added_ = true;
  FromStr->clear();
}

void TChangeToDlg::Finish(int result) {
  // Storing before done lets the next Activate reopen at the same item.
  StoreLocation();
  done(result);
}

void TChangeToDlg::reject() {
  StoreLocation();
  QDialog::reject();
}

bool TChangeToDlg::SwitchKey(const QKeyEvent& key) {
  // Only Ctrl on its own counts: Ctrl+Shift+W, for example, is not taken.
  if (key.modifiers() != Qt::ControlModifier || (key.key() != Qt::Key_W && key.key() != Qt::Key_C)) return false;
  // Change mode leaves the keys to the controls (Ctrl+C copies).
  if (!addMode_) return false;
  (key.key() == Qt::Key_W ? Words : Categories)->setChecked(true);
  // Ctrl+C selects Sub-category; Activate then rereads the copy from the file and lays the dialog
  // out for the new choice.
  Activate();
  return true;
}

bool TChangeToDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    auto& key = static_cast<QKeyEvent&>(*event);
    const bool ours = addMode_ && key.modifiers() == Qt::ControlModifier &&
                      (key.key() == Qt::Key_W || key.key() == Qt::Key_C);
    if (ours) {
      // Taken at the override so that no control treats it as Copy.
      if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
      }
      // The key press that follows the accepted override switches the choice; both are consumed,
      // so the focused control never sees them.
      SwitchKey(key);
      return true;
    }
    // F1 in any filtered child opens kHelpContext; the Help button uses kHelpButtonContext.
    if (event->type() == QEvent::KeyPress && key.key() == Qt::Key_F1) {
      s_.Ui.ShowHelpTopic(kHelpContext);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TChangeToDlg::keyPressEvent(QKeyEvent* event) {
  // Keys that reach the dialog itself rather than a child get the same Ctrl+W, Ctrl+C and F1
  // handling.
  if (SwitchKey(*event)) return;
  if (event->key() == Qt::Key_F1) {
    s_.Ui.ShowHelpTopic(kHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace lexi
