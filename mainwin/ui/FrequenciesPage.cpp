/*
 * Builds the Frequencies page: a first row with the display filter, the sort box and the
 * guidelines, export, save and print buttons, a second row of word commands, the frequency table
 * filling the rest, and three menus (word, norm and export). The page only creates, places and
 * opens things. Before the word or norm menu pops up it emits WordMenuOpening or NormMenuOpening,
 * and the sort box emits SortWordListDropDown before its list opens, so a listener can change
 * their items first. The export menu opens without any signal.
 */
#include "mainwin/ui/FrequenciesPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <functional>

#include "mainwin/ui/PageControls.h"

namespace lexi {

namespace frequenciespage_impl {

// A combo box that tells when its list is about to open.
class DropDownCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Run before the list opens; while it is empty, showPopup just opens the list.
  std::function<void()> DroppingDown;
  void showPopup() override {
    // Called before the base showPopup, so any items the callback changes are already in place
    // when the list appears.
    if (DroppingDown) DroppingDown();
    QComboBox::showPopup();
  }
};

}  // namespace frequenciespage_impl

FrequenciesPage::FrequenciesPage(QWidget* parent) : QWidget(parent) {
  using namespace pagecontrols;
  auto* page = new QVBoxLayout(this);
  auto* tools = new QHBoxLayout;
  Show = Combo(this, {"All", "Included", "Leftover"}, "Show");
  // Index 1 makes "Included" the filter shown at start.
  Show->setCurrentIndex(1);
  // A DropDownCombo rather than a plain Combo, so that the opening of its list can be announced.
  auto* sort = new frequenciespage_impl::DropDownCombo(this);
  sort->setObjectName("SortWordList");
  sort->addItems({"Word", "Frequency", "Case occurrence", "Dictionary Order", "Word ending"});
  sort->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Forwards the box's hook to the page's own signal, so listeners connect to the page and never
  // see the combo subclass.
  sort->DroppingDown = [this] { emit SortWordListDropDown(); };
  SortWordList = sort;
  tools->addWidget(Label(this, "Display:", Show));
  tools->addWidget(Show);
  // The "&" in the caption gives the label an Alt+S mnemonic; it is built with SortWordList, the
  // box it captions.
  tools->addWidget(Label(this, "&Sort by:", SortWordList));
  tools->addWidget(SortWordList);
  Button2 = new QPushButton("Add to / remove from a list", this);
  Button2->setObjectName("Button2");
  TreeButton = LaterButton(this, "Display dendrogram of keywords", "TreeButton");
  SaveNormsBtn = new QPushButton("Norm creation or comparison", this);
  SaveNormsBtn->setObjectName("SaveNormsBtn");
  // The two leading spaces are part of the caption, and "&G" gives it an Alt+G mnemonic.
  SpeedButton3 = LaterButton(this, "  &Go", "SpeedButton3");
  SpeedButton3->setToolTip("Keyword retrieval");
  FGrid = GuidelinesButton(this, "FGrid");
  ExportBtn = new QPushButton("Export", this);
  ExportBtn->setObjectName("ExportBtn");
  // Enabled by CheckIfButtonsAvailable once the table holds a word.
  SaveWordBtn = LaterButton(this, "Save", "SaveWordBtn");
  PrintWordBtn = LaterButton(this, "Print", "PrintWordBtn");
  // Two rows: at the window's smallest width one row would squeeze every
  // caption.
  tools->addStretch(1);
  // These four come after the stretch, so they sit at the right end of the first row.
  for (QWidget* w : std::initializer_list<QWidget*>{FGrid, ExportBtn, SaveWordBtn, PrintWordBtn}) tools->addWidget(w);
  page->addLayout(tools);
  auto* commands = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{Button2, TreeButton, SaveNormsBtn, SpeedButton3})
    commands->addWidget(w);
  // The stretch after the commands keeps them left-aligned in the second row.
  commands->addStretch(1);
  page->addLayout(commands);

  WordGrid = new QTableView(this);
  WordGrid->setObjectName("WordGrid");
  WordGrid->verticalHeader()->hide();
  // Whole rows are selected, several at a time (Ctrl or Shift), and cells cannot be edited.
  WordGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  WordGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  WordGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A right click emits customContextMenuRequested instead of showing a menu; it is connected
  // below to PopUpWordMenu.
  WordGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  page->addWidget(WordGrid, 1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  // Word menu items are made through LaterAction, while the norm menu's items below are plain
  // actions.
  auto item = [this](const char* caption, const char* name) { return LaterAction(PopupMenu1, caption, name); };
  // "&&" shows one "&" in a menu, as in the caption "Drag && drop editor...".
  ToSubstitutionList = item("To categorization dictionary...", "ToSubstitutionList");
  ToRemoveList = item("To exclusion list", "ToRemoveList");
  DragWordBtn = item("Drag && drop editor...", "DragWordBtn");
  Remove = item("Remove from categorization list", "Remove");
  Temporarilyremove1 = item("Remove temporarily", "Temporarilyremove1");
  NotAva = item("Key-Word-In-Context", "NotAva");
  Coderetrieval1 = item("Keyword retrieval...", "Coderetrieval1");

  NormPopupMenu = new QMenu(this);
  NormPopupMenu->setObjectName("NormPopupMenu");
  auto normItem = [this](const char* caption, const char* name) {
    QAction* a = NormPopupMenu->addAction(caption);
    a->setObjectName(name);
    return a;
  };
  SaveNorm = normItem("Save as a norm file...", "SaveNorm");
  SaveFrequencies = normItem("Save as word frequencies...", "SaveFrequencies");
  CompareNorm = normItem("Compare to norm file...", "CompareNorm");
  CompareFrequencies = normItem("Compare to word frequencies...", "CompareFrequencies");
  // The separator is kept as a member, like the items around it, so it can be reached from outside
  // the page.
  NormSeparator = NormPopupMenu->addSeparator();
  Removenorms = normItem("Remove norm statistics", "Removenorms");
  // The button has no command of its own: a click only opens the norm menu.
  connect(SaveNormsBtn, &QPushButton::clicked, this, &FrequenciesPage::PopUpNormMenu);

  ExportMenu = new QMenu(this);
  ExportMenu->setObjectName("ExportMenu");
  ExportMatrix = ExportMenu->addAction("Export data matrix...");
  ExportMatrix->setObjectName("ExportMatrix");
  // "Export data matrix..." is a plain action; the model export is made through LaterAction.
  ExportModel = LaterAction(ExportMenu, "Export categorization model...", "ExportModel");
  connect(ExportBtn, &QPushButton::clicked, this, &FrequenciesPage::PopUpExportMenu);
  // The local point (0, height) is the button's lower-left corner, so the menu drops straight
  // below it.
  connect(Button2, &QPushButton::clicked, this,
          [this] { PopUpWordMenu(Button2->mapToGlobal(QPoint(0, Button2->height()))); });
  connect(WordGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopUpWordMenu(WordGrid->viewport()->mapToGlobal(at)); });

  // Tab order: the first row, the second, then the grid.
  QWidget* order[] = {Show, SortWordList, FGrid, ExportBtn, SaveWordBtn, PrintWordBtn,
                      Button2, TreeButton, SaveNormsBtn, SpeedButton3, WordGrid};
  // Each call links one neighbouring pair, so the 11 widgets take 10 calls. Starting at i = 1
  // keeps order[i - 1] inside the array.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void FrequenciesPage::PopUpNormMenu() {
  // The signal is emitted before popup, so directly connected handlers have finished changing the
  // items by the time the menu shows.
  emit NormMenuOpening();
  NormPopupMenu->popup(SaveNormsBtn->mapToGlobal(QPoint(0, SaveNormsBtn->height())));
}

void FrequenciesPage::PopUpExportMenu() {
  // The menu is not shown yet, so its size hint is the only width available for aligning it.
  const QSize size = ExportMenu->sizeHint();
  // x = button width − menu width puts the menu's right edge on the button's right edge. For
  // example, an 80 px button and a 200 px menu give x = −120, with the menu's top at the button's
  // bottom.
  ExportMenu->popup(ExportBtn->mapToGlobal(QPoint(ExportBtn->width() - size.width(), ExportBtn->height())));
}

void FrequenciesPage::PopUpWordMenu(const QPoint& at) {
  // Same order as the norm menu: the signal first, so handlers can set the items before the menu
  // opens.
  emit WordMenuOpening();
  PopupMenu1->popup(at);
}

}  // namespace lexi
