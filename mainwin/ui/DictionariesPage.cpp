/*
 * Builds the dictionaries page: the dictionary file rows, the lemmatization and preprocessing
 * lists, and a viewer holding the exclusion list and the category tree. Attach wires the page to a
 * session by creating the tree model, the information dialog, a DictionaryCommands object and a
 * CategoryTreeEditing. Most buttons forward to DictionaryCommands, which reaches back into the
 * page through the callbacks of its Window. Visibility and enabling come from free functions that
 * turn an Input() snapshot into ViewerStates, which ApplyViewerStates then puts on the widgets;
 * DictNotebookPageChanged is the common refresh. A null session_ means the page is not wired or
 * has been detached, and the guarded handlers then return early.
 */
#include "mainwin/ui/DictionariesPage.h"

#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "mainwin/MainSession.h"
#include "mainwin/ui/CategoryTreeEditing.h"
#include "mainwin/ui/CategoryTreeLook.h"
#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/DictInfoDialog.h"
#include "mainwin/ui/MainPages.h"
#include "mainwin/ui/OptionsBinder.h"
#include "mainwin/ui/PageControls.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

// Only builds the controls; nothing is connected to a session until Attach.
DictionariesPage::DictionariesPage(QWidget* parent) : QWidget(parent) { Build(); }

// The tree editing filters every event of the application and reads the
// list box: it stops before the page's children go.
DictionariesPage::~DictionariesPage() { Detach(); }

// Lays out the dictionaries group above the viewer group, and the viewer takes the spare height.
// Attach later enables a fixed subset of the buttons made here.
void DictionariesPage::Build() {
  using namespace pagecontrols;
  auto* page = new QVBoxLayout(this);

  DictionariesGroup = new QGroupBox("Dictionaries", this);
  auto* files = new QGridLayout(DictionariesGroup);
  ExclusionActive = Check(DictionariesGroup, "&Exclusion:", "ExclusionActive");
  ExclusionL = new QLineEdit(DictionariesGroup);
  ExclusionL->setObjectName("ExclusionL");
  // The path fields cannot be typed into; eventFilter watches their focus changes and hands their
  // text to the commands.
  ExclusionL->setReadOnly(true);
  OpenExclusionL = LaterToolButton(DictionariesGroup, QStyle::SP_DirOpenIcon, "Browse disk for exclusion list",
                                   "OpenExclusionL");
  NewExlcusion = LaterToolButton(DictionariesGroup, QStyle::SP_FileIcon, "Create a new exclusion list",
                                 "NewExlcusion");
  SpeedButton1 = LaterToolButton(DictionariesGroup, QStyle::SP_ArrowBack, "Undo all changes to the exclusion list",
                                 "SpeedButton1");
  files->addWidget(ExclusionActive, 0, 0);
  files->addWidget(ExclusionL, 0, 1);
  files->addWidget(OpenExclusionL, 0, 2);
  files->addWidget(NewExlcusion, 0, 3);
  files->addWidget(SpeedButton1, 0, 4);

  SubstitutionActive = Check(DictionariesGroup, "&Categorization:", "SubstitutionActive");
  ChangeL = new QLineEdit(DictionariesGroup);
  ChangeL->setObjectName("ChangeL");
  ChangeL->setReadOnly(true);
  OpenInclusionL = LaterToolButton(DictionariesGroup, QStyle::SP_DirOpenIcon,
                                   "Browse disk for categorization dictionary", "OpenInclusionL");
  NewInclusion = LaterToolButton(DictionariesGroup, QStyle::SP_FileIcon, "Create a new categorization dictionary",
                                 "NewInclusion");
  SpeedButton2 = LaterToolButton(DictionariesGroup, QStyle::SP_ArrowBack,
                                 "Undo all changes to the categorization dictionary", "SpeedButton2");
  files->addWidget(SubstitutionActive, 1, 0);
  files->addWidget(ChangeL, 1, 1);
  files->addWidget(OpenInclusionL, 1, 2);
  files->addWidget(NewInclusion, 1, 3);
  files->addWidget(SpeedButton2, 1, 4);

  auto* level = new QHBoxLayout;
  AsShown = Combo(DictionariesGroup, {"Up to level", "As shown"}, "AsShown");
  LevelLabel = Label(DictionariesGroup, "Level:", AsShown);
  IncludeLevel = Spin(DictionariesGroup, 1, 4, 1, "IncludeLevel");
  Collapse = Check(DictionariesGroup, "Use full path as category name", "Collapse");
  CatOnly = Check(DictionariesGroup, "Categories only", "CatOnly");
  level->addWidget(AsShown);
  level->addWidget(IncludeLevel);
  level->addWidget(Collapse);
  level->addWidget(CatOnly);
  level->addStretch(1);
  files->addWidget(LevelLabel, 2, 0, Qt::AlignRight);
  files->addLayout(level, 2, 1, 1, 4);

  auto* stemming = new QHBoxLayout;
  StemmingActive = Check(DictionariesGroup, "Lemmatization:", "StemmingActive");
  StemmingList = Combo(DictionariesGroup, {}, "StemmingList");
  StemmingList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  isMonitorCB = Check(DictionariesGroup, "Monitor substitutions", "isMonitorCB");
  EditStemming = new QPushButton("Review", DictionariesGroup);
  EditStemming->setObjectName("EditStemming");
  EditStemming->setEnabled(false);  // while "lemm.tmp" exists and the lock is off
  EditStemming->hide();
  stemming->addWidget(StemmingList);
  stemming->addWidget(isMonitorCB);
  stemming->addWidget(EditStemming);
  stemming->addStretch(1);
  files->addWidget(StemmingActive, 3, 0);
  files->addLayout(stemming, 3, 1, 1, 4);

  auto* preprocessing = new QHBoxLayout;
  PreprocessingActive = Check(DictionariesGroup, "Preprocessing:", "PreprocessingActive");
  PreprocessingList = Combo(DictionariesGroup, {}, "PreprocessingList");
  PreprocessingList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  preprocessing->addWidget(PreprocessingList);
  // Unlike the other tool buttons in the group, these are plain tool buttons whose tooltip and
  // accessible name are both the hint.
  auto routineButton = [this](QStyle::StandardPixmap icon, const char* hint, const char* name) {
    auto* button = new QToolButton(DictionariesGroup);
    button->setObjectName(name);
    button->setIcon(style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
  };
  NewPreprocessingBtn = routineButton(QStyle::SP_FileIcon, "Add a preprocessing module", "NewPreprocessingBtn");
  EditPreprocessingBtn =
      routineButton(QStyle::SP_FileDialogDetailedView, "Edit module properties", "EditPreprocessingBtn");
  DeletePreprocessingBtn =
      routineButton(QStyle::SP_TrashIcon, "Delete current preprocessing module", "DeletePreprocessingBtn");
  for (QToolButton* b : {NewPreprocessingBtn, EditPreprocessingBtn, DeletePreprocessingBtn})
    preprocessing->addWidget(b);
  preprocessing->addStretch(1);
  files->addWidget(PreprocessingActive, 4, 0);
  files->addLayout(preprocessing, 4, 1, 1, 4);
  // Column 1 holds the path fields and the option rows and takes all extra width.
  files->setColumnStretch(1, 1);
  page->addWidget(DictionariesGroup);

  ViewerGroup = new QGroupBox("Dictionary viewer", this);
  auto* viewer = new QVBoxLayout(ViewerGroup);
  auto* buttons = new QHBoxLayout;
  RemoveBtn = LaterButton(ViewerGroup, "&Remove", "RemoveBtn");
  AddBtn = LaterButton(ViewerGroup, "&Add", "AddBtn");
  DescribeBtn = LaterButton(ViewerGroup, "&Options", "DescribeBtn");
  EditDictBtn = LaterButton(ViewerGroup, "E&dit", "EditDictBtn");
  SuggestBtn = LaterButton(ViewerGroup, "&Suggest", "SuggestBtn");
  SortBtn = LaterButton(ViewerGroup, "Sort", "SortBtn");
  XmlBtn = LaterButton(ViewerGroup, "To XML", "XmlBtn");
  MergeBtn = LaterButton(ViewerGroup, "Merge", "MergeBtn");
  PrintBtn = LaterButton(ViewerGroup, "Print", "PrintBtn");
  MaxButton = LaterButton(ViewerGroup, "Maximize", "MaxButton");
  ReduceButton = LaterButton(ViewerGroup, "Reduce", "ReduceButton");
  // MaxButtonClick swaps MaxButton and ReduceButton, so only one of them is visible at a time.
  // TempButton stays hidden but is still connected in Attach.
  ReduceButton->hide();
  TempButton = LaterButton(ViewerGroup, "Temp", "TempButton");
  TempButton->hide();
  // The menu is not attached to the button with setMenu; SuggestBtnClick pops it up itself after
  // refreshing "&Advanced...".
  SuggestMenu = new QMenu(SuggestBtn);
  SuggestMenu->setObjectName("SuggestMenu");
  Basic1 = LaterAction(SuggestMenu, "&Basic...", "Basic1");  // the suggested-words dialog comes later
  Advanced1 = SuggestMenu->addAction("&Advanced...");
  Advanced1->setObjectName("Advanced1");
  SuggestMenu->setToolTipsVisible(true);  // a disabled "&Advanced..." says why
  for (QPushButton* b : {RemoveBtn, AddBtn, DescribeBtn, EditDictBtn, SuggestBtn, SortBtn, XmlBtn, MergeBtn, PrintBtn})
    buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(MaxButton);
  buttons->addWidget(ReduceButton);
  viewer->addLayout(buttons);

  auto* body = new QHBoxLayout;
  DictNotebook = new QTabWidget(ViewerGroup);
  DictNotebook->setObjectName("DictNotebook");
  EListBox = new QListWidget(DictNotebook);
  EListBox->setObjectName("EListBox");
  // The list sorts its items, so the words may appear in a different order from the session's
  // list.
  EListBox->setSortingEnabled(true);
  ListBox = new QTreeView(DictNotebook);
  ListBox->setObjectName("ListBox");
  ListBox->setHeaderHidden(true);
  ListBox->setUniformRowHeights(true);
  // Tree items cannot be edited in place by clicking or typing.
  ListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
  BuildTreeMenus();
  ListBox->setContextMenuPolicy(Qt::CustomContextMenu);
  DictNotebook->addTab(EListBox, "Exclusion list");
  DictNotebook->addTab(ListBox, "Categorization dictionary");
  // The page opens on the categorization tab, the second one added.
  DictNotebook->setCurrentIndex(1);
  body->addWidget(DictNotebook, 1);
  auto* boxes = new QVBoxLayout;
  DragDrop = Check(ViewerGroup, "&Drag && drop editing", "DragDrop");
  CanSelect = Check(ViewerGroup, "Select items", "CanSelect");
  Overlap = Check(ViewerGroup, "Allow overlaps", "Overlap");
  ViewDef = Check(ViewerGroup, "View definition", "ViewDef");
  for (QCheckBox* b : {DragDrop, CanSelect, Overlap, ViewDef}) boxes->addWidget(b);
  boxes->addStretch(1);
  body->addLayout(boxes);
  viewer->addLayout(body, 1);
  page->addWidget(ViewerGroup, 1);
}

// The tree's popup and the "&Add" button's menu. Their commands are
// enabled by the popup's set-up once the page is wired to a session.
void DictionariesPage::BuildTreeMenus() {
  ListBoxPopup = new QMenu(ListBox);
  ListBoxPopup->setObjectName("ListBoxPopup");
  Expandall1 = ListBoxPopup->addAction("&Expand all");
  Collapseall1 = ListBoxPopup->addAction("&Collapse all");
  SelectSeparator = ListBoxPopup->addSeparator();
  CheckAll = ListBoxPopup->addAction("&Select all");
  UncheckAll = ListBoxPopup->addAction("&Unselect all");
  ListBoxPopup->addSeparator();
  // Adds an action with an object name to a menu and returns it.
  const auto named = [](QMenu* menu, const char* caption, const char* name) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
  };
  PopupAddMenu = ListBoxPopup->addMenu("Add");
  Words2 = named(PopupAddMenu, "Words...", "Words2");
  Categories2 = named(PopupAddMenu, "Categories...", "Categories2");
  Rules2 = named(PopupAddMenu, "Rules...", "Rules2");
  Edit1 = ListBoxPopup->addAction("Edit...");
  Remove1 = ListBoxPopup->addAction("Remove");
  UnbreakableMenu = ListBoxPopup->addMenu("Unbreakable");
  LockOn = UnbreakableMenu->addAction("Yes");
  LockOff = UnbreakableMenu->addAction("No");
  // The action group makes "Yes" and "No" exclusive.
  auto* lockGroup = new QActionGroup(UnbreakableMenu);
  for (QAction* a : {LockOn, LockOff}) {
    a->setCheckable(true);
    lockGroup->addAction(a);
  }
  Moveto1 = ListBoxPopup->addAction("Move to...");
  FontMenu = ListBoxPopup->addMenu("Font");
  auto* fontGroup = new QActionGroup(FontMenu);
  // Five exclusive font-size entries are taken from kTreeFontSizes, so that table needs at least
  // five entries; the third is checked at the start.
  for (int i = 0; i < 5; ++i) {
    FontSizes[i] = FontMenu->addAction(kTreeFontSizes[static_cast<size_t>(i)].Caption);
    FontSizes[i]->setCheckable(true);
    fontGroup->addAction(FontSizes[i]);
  }
  FontSizes[2]->setChecked(true);
  Keywordincontext2 = ListBoxPopup->addAction("Keyword-in-context");
  // Only the entries that open submenus ("Add", "Unbreakable", "Font") stay enabled; separators
  // and plain commands start disabled.
  for (QAction* a : ListBoxPopup->actions()) a->setEnabled(a->menu() != nullptr);
  AddMenu = new QMenu(AddBtn);
  AddMenu->setObjectName("AddMenu");
  Words1 = named(AddMenu, "Words / Phrases...", "Words1");
  Categories1 = named(AddMenu, "Categories...", "Categories1");
  RuleEdBtn = named(AddMenu, "Rules...", "RuleEdBtn");
}

// ---- Wiring ----

void DictionariesPage::Attach(MainSession& session, OptionsBinder& binder, OptionsPage* optionsPage, Hooks hooks) {
  // The session, binder and options page are kept as pointers; the options page may be null.
  session_ = &session;
  binder_ = &binder;
  optionsPage_ = optionsPage;
  hooks_ = std::move(hooks);

  model_ = new CategoryTreeModel(session.Tree, this);
  // Both callbacks read the session each time they are called, so the check boxes and lock marks
  // follow the current option and locks without rebuilding the model. The lock test keys the item
  // by MarkKey of its full path.
  model_->Checkable = [this] { return session_->Options.CanSelect; };
  model_->IsLocked = [this](const CategoryItem& item) { return session_->DictInfo.IsCategoryLocked(MarkKey(item.FullPath())); };
  ListBox->setModel(model_);
  dictInfo_ = new DictInfoDialog(session.DictInfo, session.Options, this);

  // The callbacks let DictionaryCommands query and refresh the page without reaching its widgets
  // directly.
  DictionaryCommands::Window w;
  w.ViewerPage = [this] { return DictNotebook->currentIndex(); };
  w.RefreshButtons = [this] { DictNotebookPageChanged(DictNotebook->currentIndex()); };
  w.ShowExclusionWords = [this] { ShowExclusionWords(); };
  w.ControlChanged = [this](OptionControl control) { binder_->ControlChanged(control); };
  w.OptionsSet = [this] { binder_->OptionsSet(); };
  w.ShowOptions = [this] { binder_->ShowOptions(); };
  w.LockComponents = [this] { LockComponents(); };
  // The focus goes back once the edit's own focus change has been handled.
  w.FocusExclusionL = [this] { QTimer::singleShot(0, ExclusionL, [this] { ExclusionL->setFocus(); }); };
  w.FocusChangeL = [this] { QTimer::singleShot(0, ChangeL, [this] { ChangeL->setFocus(); }); };
  // A missing RefreshPage hook makes this callback do nothing.
  w.RefreshDictionaryPage = [this] {
    if (hooks_.RefreshPage) hooks_.RefreshPage();
  };
  commands_ = std::make_unique<DictionaryCommands>(session, std::move(w));

  // The tree's check boxes and its opened and closed items are the tree's
  // own; the view follows the tree when it changes them itself.
  // Ticking a category ticks its branch, then the common option handler.
  connect(model_, &CategoryTreeModel::CheckChanged, this, [this](CategoryItem* item) {
    // editing_ is still null while Attach runs, so until it is created a check change reaches only
    // the option handler.
    if (editing_) editing_->ListBoxItemChecked(item);
    binder_->ControlChanged(OptionControl::TreeCheck);
  });
  // Returns when the item already has the requested state, so when the tree itself opens an item,
  // the view's expanded signal does not call SetExpanded again or report TreeExpand a second time.
  // It also ignores signals while detached.
  auto expanded = [this](const QModelIndex& index, bool open) {
    CategoryItem* item = session_ ? model_->ItemOf(index) : nullptr;
    if (!item || item->Expanded() == open) return;
    session_->Tree.SetExpanded(item, open);
    binder_->ControlChanged(OptionControl::TreeExpand);
  };
  connect(ListBox, &QTreeView::expanded, this, [expanded](const QModelIndex& i) { expanded(i, true); });
  connect(ListBox, &QTreeView::collapsed, this, [expanded](const QModelIndex& i) { expanded(i, false); });
  connect(model_, &CategoryTreeModel::ExpandedChanged, this, [this](const QModelIndex& index, bool open) {
    // The view is changed only when it differs from the tree, which ends the round trip with the
    // handler above.
    if (ListBox->isExpanded(index) != open) ListBox->setExpanded(index, open);
  });
  connect(model_, &CategoryTreeModel::Reset, this, [this] {
    // A reset view has every item closed; this reopens the ones the tree marks as open.
    ExpandAsTree();
    // A reset view has no current item: it takes the tree's selected one
    // (the first after a load), so that the item commands act on it.
    if (session_ && session_->Tree.Selected())
      ListBox->setCurrentIndex(model_->IndexOf(session_->Tree.Selected()));
    // The buttons are refreshed only when the categorization tab is showing.
    if (DictNotebook->currentIndex() == kCategorizationPage) DictNotebookPageChanged(kCategorizationPage);
  });
  connect(ListBox->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    if (!session_) return;
    session_->Tree.SetSelected(model_->ItemOf(current));
    DictNotebookPageChanged(DictNotebook->currentIndex());
  });
  connect(EListBox, &QListWidget::currentRowChanged, this, [this] { DictNotebookPageChanged(DictNotebook->currentIndex()); });
  // Repaints the tree so its rows are drawn again with the model's current Checkable answer.
  connect(CanSelect, &QCheckBox::toggled, this, [this] { ListBox->viewport()->update(); });

  connect(DictNotebook, &QTabWidget::currentChanged, this, &DictionariesPage::DictNotebookPageChanged);
  connect(OpenExclusionL, &QToolButton::clicked, this, [this] { commands_->OpenExclusionLClick(); });
  connect(OpenInclusionL, &QToolButton::clicked, this, [this] { commands_->OpenInclusionLClick(); });
  connect(NewExlcusion, &QToolButton::clicked, this, [this] { commands_->NewExlcusionClick(); });
  connect(NewInclusion, &QToolButton::clicked, this, [this] { commands_->NewInclusionClick(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { commands_->SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { commands_->SpeedButton2Click(); });
  connect(MaxButton, &QPushButton::clicked, this, &DictionariesPage::MaxButtonClick);
  connect(ReduceButton, &QPushButton::clicked, this, &DictionariesPage::MaxButtonClick);
  connect(DescribeBtn, &QPushButton::clicked, this, &DictionariesPage::DescribeBtnClick);
  connect(TempButton, &QPushButton::clicked, this, [this] { commands_->TempButtonClick(); });
  connect(SuggestBtn, &QPushButton::clicked, this, &DictionariesPage::SuggestBtnClick);
  connect(Advanced1, &QAction::triggered, this, &DictionariesPage::Advanced1Click);
  // These controls are enabled only now, when their handlers have commands to call.
  for (QWidget* w : std::initializer_list<QWidget*>{OpenExclusionL, NewExlcusion, SpeedButton1, OpenInclusionL,
                                                    NewInclusion, SpeedButton2, DescribeBtn, MaxButton, ReduceButton,
                                                    TempButton, XmlBtn})
    w->setEnabled(true);
  // Focus events of both path fields go through eventFilter from here on.
  ExclusionL->installEventFilter(this);
  ChangeL->installEventFilter(this);
  // The editing helper is created last, once the model, the commands and the connections are in
  // place.
  editing_ = new CategoryTreeEditing(*this, session, this);
  // Opens the items the tree marks as open, then works out which controls the locks leave enabled.
  ExpandAsTree();
  LockComponents();
}

void DictionariesPage::Detach() {
  // Stops the editing helper before the filters are removed; clearing session_ then makes the
  // guarded handlers return early. The model and commands are left in place.
  if (editing_) editing_->Detach();
  ExclusionL->removeEventFilter(this);
  ChangeL->removeEventFilter(this);
  session_ = nullptr;
}

// ChangeL reports both gaining and losing focus, while ExclusionL reports only losing it. The
// event is never consumed: it always goes on to the base filter.
bool DictionariesPage::eventFilter(QObject* watched, QEvent* event) {
  if (session_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    const bool in = event->type() == QEvent::FocusIn;
    if (watched == ChangeL) {
      if (in)
        ChangeLEnter();
      else
        ChangeLExit();
    } else if (watched == ExclusionL && !in) {
      ExclusionLExit();
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Signals are blocked so that opening items here does not run the expanded handler, which would
// write back to the tree and report TreeExpand. It walks the tree in order with Next and only
// opens items; it never closes them, and it skips items without children.
void DictionariesPage::ExpandAsTree() {
  if (!session_) return;
  const QSignalBlocker block(ListBox);
  for (CategoryItem* item = session_->Tree.First(); item; item = CategoryTree::Next(item))
    if (item->Expanded() && item->HasChildren()) ListBox->setExpanded(model_->IndexOf(item), true);
}

void DictionariesPage::TreeOptionChanged(OptionControl control) {
  if (binder_) binder_->ControlChanged(control);
}

// Replaces the whole list with the session's exclusion words; it needs session_ to be set.
void DictionariesPage::ShowExclusionWords() {
  EListBox->clear();
  QStringList words;
  words.reserve(static_cast<qsizetype>(session_->ExclusionWords.size()));
  for (const std::string& word : session_->ExclusionWords) words << ToQString(word);
  EListBox->addItems(words);
}

// ---- The viewer's states ----

ViewerInput DictionariesPage::Input() const {
  ViewerInput in;
  in.Page = DictNotebook->currentIndex();
  in.ExclusionCount = static_cast<size_t>(EListBox->count());
  in.ExclusionSelected = EListBox->currentRow() >= 0;
  in.TreeCount = session_->Tree.Count();
  in.TreeSelected = ListBox->currentIndex().isValid();
  in.Locks = session_->DictInfo.Locks;
  return in;
}

void DictionariesPage::ApplyViewerStates(const ViewerStates& v) {
  // The states are stored in viewer_ so that LockComponents can start from the last applied ones.
  viewer_ = v;
  SuggestBtn->setVisible(v.SuggestVisible);
  XmlBtn->setVisible(v.XmlVisible);
  DescribeBtn->setVisible(v.OptionsVisible);
  MergeBtn->setVisible(v.MergeVisible);
  DragDrop->setVisible(v.DragDropVisible);
  CanSelect->setVisible(v.CanSelectVisible);
  Overlap->setVisible(v.OverlapVisible);
  SortBtn->setVisible(v.SortVisible);
  SuggestBtn->setEnabled(v.SuggestEnabled);
  AddBtn->setEnabled(v.AddEnabled);
  RemoveBtn->setEnabled(v.RemoveEnabled);
  // "E&dit" works on the selected category, entry or rule, or on the
  // exclusion list.
  EditDictBtn->setEnabled(v.EditEnabled && (DictNotebook->currentIndex() == kExclusionListPage ||
                                            (editing_ && editing_->Selected())));
  SortBtn->setEnabled(v.SortEnabled);
  DragDrop->setEnabled(v.DragDropEnabled);
  MergeBtn->setEnabled(v.MergeEnabled);
  // The state can clear the drag-and-drop box as well as disable it.
  if (v.UncheckDragDrop) DragDrop->setChecked(false);

  const LockedControls& c = v.Controls;
  for (QWidget* w : std::initializer_list<QWidget*>{StemmingActive, StemmingList}) w->setEnabled(c.Stemming);
  // "Review" needs both the stemming lock to be off and the binder's view state to allow it.
  EditStemming->setEnabled(c.Stemming && binder_ && binder_->ViewState().EditStemmingEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{ExclusionActive, ExclusionL, OpenExclusionL})
    w->setEnabled(c.Exclusion);
  IncludeLevel->setEnabled(c.IncludeLevel);
  CatOnly->setEnabled(c.CatOnly);
  Overlap->setEnabled(c.Overlap);
  // The lock-dependent controls on the options page are changed only when a page was given to
  // Attach.
  if (OptionsPage* o = optionsPage_) {
    o->ProcessNumeric->setEnabled(c.ProcessNumeric);
    o->ValidChar2->setEnabled(c.ValidChar);
    o->CaseSensitive->setEnabled(c.CaseSensitive);
    o->ExcludeCName->setEnabled(c.ExcludeCName);
  }
}

// Both clicks compute new states from a fresh snapshot and apply them at once.
void DictionariesPage::ShowExclusionClick() { ApplyViewerStates(lexi::ShowExclusionClick(Input())); }

void DictionariesPage::ShowInclusionClick() { ApplyViewerStates(lexi::ShowInclusionClick(Input())); }

// Any tab other than the exclusion list counts as the categorization tab.
void DictionariesPage::DictNotebookPageChanged(int page) {
  if (!session_) return;
  if (page == kExclusionListPage)
    ShowExclusionClick();
  else
    ShowInclusionClick();
}

void DictionariesPage::ShowOptions() {
  if (binder_) binder_->ShowOptions();
}

void DictionariesPage::LockComponents() {
  if (!session_) return;
  // Starts from the last applied states and lets the lock rules change them, so visibility set by
  // the last tab refresh is kept.
  ViewerStates states = viewer_;
  lexi::LockComponents(Input(), states);
  ApplyViewerStates(states);
}

// ---- Commands ----

void DictionariesPage::MaxButtonClick() {
  // Both MaxButton and ReduceButton come here, so each click flips the state. Hiding the
  // dictionaries group leaves the viewer the whole page, and the hook hides the bottom panel too.
  maximised_ = !maximised_;
  DictionariesGroup->setVisible(!maximised_);
  MaxButton->setVisible(!maximised_);
  ReduceButton->setVisible(maximised_);
  if (hooks_.SetBottomPanelVisible) hooks_.SetBottomPanelVisible(!maximised_);
}

void DictionariesPage::DescribeBtnClick() {
  // The dialog is modal and saves the information when it closes. The locks are applied afterwards
  // and the tree is repainted, since the model's lock test reads the saved locks.
  dictInfo_->exec();
  LockComponents();
  ListBox->viewport()->update();
}

void DictionariesPage::SuggestBtnClick() {
  // An empty reason means "&Advanced..." is available; otherwise it is disabled and the reason
  // becomes its tooltip, which the menu shows.
  const QString unavailable = ToQString(commands_->AdvancedUnavailableReason());
  Advanced1->setEnabled(unavailable.isEmpty());
  Advanced1->setToolTip(unavailable);
  // The menu opens at the button's top-right corner.
  SuggestMenu->popup(SuggestBtn->mapToGlobal(QPoint(SuggestBtn->width(), 0)));
  ListBox->viewport()->update();
}

void DictionariesPage::Advanced1Click() {
  commands_->Advanced1Click();
  // The buttons are refreshed after the command runs, because it may change the dictionary shown.
  DictNotebookPageChanged(DictNotebook->currentIndex());
}

// The field's current text is passed when it gains focus and again when it loses it.
void DictionariesPage::ChangeLEnter() { commands_->ChangeLEnter(FromQString(ChangeL->text())); }

void DictionariesPage::ChangeLExit() { commands_->ChangeLExit(FromQString(ChangeL->text())); }

void DictionariesPage::ExclusionLExit() {
  // The modified flag is read and then reset before the call, so each exit reports only changes
  // made since the previous exit.
  const bool modified = ExclusionL->isModified();
  ExclusionL->setModified(false);
  commands_->ExclusionLExit(FromQString(ExclusionL->text()), modified);
}

}  // namespace lexi
