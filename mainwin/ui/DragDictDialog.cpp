/*
 * Runs a non-modal window that stays on top and moves grid rows onto dictionary categories. The
 * left outline shows the categorization dictionary and exclusion list, rebuilt from the session by
 * `LoadDict`. The right grid holds rows from the source picked in `LoadWhat`. Moving rows by a
 * drop or the arrow button takes them out of the grid into `PendingAssignmentsList`. Undo appends
 * them back, OK applies them to the session through the host's editor, and Cancel asks before
 * discarding pending moves. While shown, the window becomes the parent of the program's message
 * boxes and file dialogs, and it saves its placement when hidden.
 */
#include "mainwin/ui/DragDictDialog.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/GridFile.h"
#include "analysis/ui/ViewGridSource.h"
#include "engine/DictionaryFiles.h"
#include "engine/Tokenizer.h"
#include "engine/ui/HelpKey.h"
#include "engine/ui/WaitCursor.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/MainSession.h"
#include "mainwin/ui/DragDictGridModel.h"
#include "mainwin/ui/OutlineView.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/QtUiServices.h"
#include "platform/TextFile.h"

namespace lexi {

namespace dragdictdialog_impl {

// A source's position in this list is its `LoadWhat` row index, the index that `LoadWhatChange`
// switches on and `item(Phrases)` looks up.
constexpr const char* kSources[] = {"All words",       "Included words", "Leftover words", "Phrases",
                                    "Dictionary file", "Best keywords",  "Saved grid"};
constexpr const char* kPlacementSection = "DragDictDlg";
// More than a saved grid may make the window hold: cells (an empty row or
// column counting as one), columns and file bytes.
constexpr int64_t kMaxSavedGridCells = 20'000'000;
constexpr int kMaxSavedGridColumns = 10'000;
// 512 shifted left by 20 is 536,870,912 bytes.
constexpr uintmax_t kMaxSavedGridBytes = uintmax_t{512} << 20;

// Column 0 of a selected row in the button-shadow colour.
class FirstColumnDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only column 0 of a selected row is recoloured. Its highlight becomes the palette's Dark
    // colour, and the other columns keep the normal highlight.
    if (index.column() != 0 || !(option->state & QStyle::State_Selected)) return;
    option->palette.setColor(QPalette::Highlight, option->palette.color(QPalette::Dark));
    option->palette.setColor(QPalette::HighlightedText, option->palette.color(QPalette::HighlightedText));
  }
};

// The exclusion list's picture: a small red "no entry" sign of our own.
QPixmap ExclusionPicture() {
  // A red disc fills 1..15 of the 16×16 transparent square, with a white 8×2 bar across its
  // middle.
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setBrush(QColor(200, 30, 30));
  g.setPen(Qt::NoPen);
  g.drawEllipse(1, 1, 14, 14);
  g.setBrush(Qt::white);
  g.drawRect(4, 7, 8, 2);
  return p;
}

// These are flat buttons of fixed size. The top strip has no layout, so `PlaceButtons` moves them
// by hand.
QToolButton* Tool(QWidget* parent, QStyle::StandardPixmap icon, const char* hint, const char* name) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setToolTip(hint);
  b->setAutoRaise(true);
  b->setFixedSize(28, 26);
  return b;
}

}  // namespace dragdictdialog_impl

TDragDictDlg::TDragDictDlg(UiServices& ui, Host host, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint), ui_(ui), host_(std::move(host)) {
  setObjectName("DragDictDlg");
  setWindowTitle("Drag and drop dictionary editor");
  setModal(false);
  BuildWindow();
  RestorePlacement(parent);
}

TDragDictDlg::~TDragDictDlg() {
  // The program ends with the window open: its placement is kept too.
  if (isVisible()) SavePlacement();
  // The message-box parent is handed back so the services never keep pointing at this destroyed
  // window.
  GiveBoxesBack();
}

void TDragDictDlg::BuildWindow() {
  using namespace dragdictdialog_impl;
  auto* top = new QWidget(this);
  top->setObjectName("TopStrip");
  // The fixed 32-pixel strip leaves room for the 26-pixel buttons that `PlaceButtons` puts at y =
  // 3.
  top->setFixedHeight(32);
  UndoBtn = Tool(top, QStyle::SP_ArrowBack, "Undo", "UndoBtn");
  UndoBtn->setEnabled(false);
  AddCat = Tool(top, QStyle::SP_FileDialogNewFolder, "Add word or category", "AddCat");
  // "Add" is enabled only when the host offers an add-words command.
  AddCat->setEnabled(static_cast<bool>(host_.AddWords));
  MoveToDict = Tool(top, QStyle::SP_ArrowLeft, "Move to list", "MoveToDict");
  LoadWhat = new QComboBox(top);
  LoadWhat->setObjectName("LoadWhat");
  for (const char* s : kSources) LoadWhat->addItem(s);
  // "Phrases" needs the phrase finder.
  if (auto* items = qobject_cast<QStandardItemModel*>(LoadWhat->model()))
    items->item(Phrases)->setEnabled(static_cast<bool>(host_.FindPhrases));
  // No source starts selected, so the grid loads nothing until the user picks one.
  LoadWhat->setCurrentIndex(-1);

  AllCat = new OutlineView(ui_, this);
  AllCat->setObjectName("AllCat");
  TOutlineCPlus& o = AllCat->Outline();
  o.OutlineStyle = TOutlineStyle::osPictureText;
  o.Options = ooDrawTreeRoot;
  o.Style = TOutlineType::otOwnerDraw;
  o.ItemSeparator = "\\";
  o.SetShowCheckBox(false);
  AllCat->SetItemHeight(20);
  const QPixmap exclusion = ExclusionPicture();
  // Only exclusion-list nodes get the red sign. Every other node keeps the picture the outline
  // gives it.
  AllCat->OnGetBitmap = [exclusion](TOutlineNodePlus* node, TOutlineBitmap, QPixmap& picture) {
    if (node && node->Data == static_cast<intptr_t>(DragItemKind::ExclusionList)) picture = exclusion;
  };
  AllCat->viewport()->setAcceptDrops(true);
  // Drops land on the viewport, and this dialog's `eventFilter` handles them.
  AllCat->viewport()->installEventFilter(this);

  model_ = new DragDictGridModel(this);
  // The blank start has a header row and one empty row of seven cells. `FitColumns` treats row 0
  // as the header.
  model_->SetRows(DragDictGridModel::Rows(2, std::vector<std::string>(7)));
  WGrid = new QTableView(this);
  WGrid->setObjectName("WGrid");
  WGrid->setModel(model_);
  WGrid->setItemDelegate(new FirstColumnDelegate(WGrid));
  WGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  WGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  WGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  WGrid->setDragEnabled(true);
  // The grid only starts drags. The rows leave it when the tree's drop calls `MoveToDictClick`,
  // which takes them from the model.
  WGrid->setDragDropMode(QAbstractItemView::DragOnly);
  WGrid->setDefaultDropAction(Qt::MoveAction);
  WGrid->setWordWrap(false);
  WGrid->verticalHeader()->hide();
  // Each row is the font's line height plus 6 pixels.
  WGrid->verticalHeader()->setDefaultSectionSize(WGrid->fontMetrics().height() + 6);
  WGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  WGrid->horizontalHeader()->setSectionsClickable(true);
  WGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  GridPopup = new QMenu(this);
  KwicItem = GridPopup->addAction("Keyword in context");
  KwicItem->setObjectName("KwicItem");

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName("Splitter1");
  Splitter1->setChildrenCollapsible(false);
  Splitter1->addWidget(AllCat);
  Splitter1->addWidget(WGrid);
  Splitter1->setStretchFactor(1, 1);

  QHBoxLayout* buttons = new QHBoxLayout;
  BitBtn2 = new QPushButton("OK", this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setToolTip("Save changes and close dialog");
  BitBtn2->setDefault(true);
  BitBtn3 = new QPushButton("Cancel", this);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn3->setToolTip("Close dialog without any change");
  buttons->addStretch(1);
  buttons->addWidget(BitBtn2);
  buttons->addWidget(BitBtn3);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  StatusPanel = new QLabel(StatusBar1);
  StatusPanel->setObjectName("StatusPanel");
  StatusBar1->addWidget(StatusPanel, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 0);
  layout->addWidget(top);
  layout->addWidget(Splitter1, 1);
  layout->addLayout(buttons);
  layout->addWidget(StatusBar1);

  // "Move to list" sits over the splitter handle, so the strip's buttons are placed again whenever
  // the handle moves.
  connect(Splitter1, &QSplitter::splitterMoved, this, [this] { PlaceButtons(); });
  // Chosen again, a file source asks for a file again.
  connect(LoadWhat, &QComboBox::activated, this, &TDragDictDlg::LoadWhatChange);
  connect(MoveToDict, &QToolButton::clicked, this, &TDragDictDlg::MoveToDictClick);
  connect(UndoBtn, &QToolButton::clicked, this, &TDragDictDlg::UndoBtnClick);
  connect(AddCat, &QToolButton::clicked, this, &TDragDictDlg::AddCatClick);
  connect(BitBtn2, &QPushButton::clicked, this, &TDragDictDlg::BitBtn7Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TDragDictDlg::reject);
  connect(KwicItem, &QAction::triggered, this, &TDragDictDlg::KeywordInContextClick);
  connect(WGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { GridPopup->popup(WGrid->viewport()->mapToGlobal(at)); });
  connect(WGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    // Clicking the same header again flips the order, and another column starts ascending. Every
    // load sets `sortColumn_` to -1, so the first click after a load is always ascending.
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    model_->SortByColumn(column, sortAscending_);
  });
  connect(AllCat, &QListView::clicked, this, [this] { ShowDescription(); });
  // Looked up once the event that moved the current row is over: rows
  // taken out one by one move it many times inside one model change.
  connect(WGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    // A burst of current-row changes sets up only one timer. The timer reads the row after the
    // burst, and cell 0 holds the word to define.
    if (definitionPending_ || !host_.WordDefinition) return;
    definitionPending_ = true;
    QTimer::singleShot(0, this, [this] {
      definitionPending_ = false;
      const QModelIndex current = WGrid->currentIndex();
      if (!current.isValid()) return;
      const std::vector<std::string> cells = model_->Row(current.row());
      host_.WordDefinition(cells.empty() ? std::string() : cells.front());
    });
  });
  AddHelpKey(this, ui_, kHelpTopic);
}

// ---- Placement ----

void TDragDictDlg::RestorePlacement(QWidget* mainWindow) {
  // The default size is nine tenths of the main window, for example 900×720 for 1000×800. A saved
  // placement replaces it.
  if (mainWindow) resize(mainWindow->width() * 9 / 10, mainWindow->height() * 9 / 10);
  const std::optional<FormPlacement> p =
      LoadFormPlacement(host_.PlacementFile, dragdictdialog_impl::kPlacementSection);
  if (!p) return;
  // Held to the screen as the main window's placement is.
  QScreen* s = mainWindow && mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
  const QRect screen = s ? s->availableGeometry() : QRect(0, 0, 800, 600);
  // The size is held between the minimum and the screen's size, and the corner is held so the
  // window fits. For example, on a screen from 0 to 1919 a width of 900 with Left 1500 becomes
  // Left 1019.
  const int w = std::clamp(p->Width, minimumWidth(), std::max(minimumWidth(), screen.width()));
  const int h = std::clamp(p->Height, minimumHeight(), std::max(minimumHeight(), screen.height()));
  // The bounds kept are the window's inside (geometry), set back as such.
  setGeometry(std::clamp(p->Left, screen.left(), std::max(screen.left(), screen.right() - w)),
              std::clamp(p->Top, screen.top(), std::max(screen.top(), screen.bottom() - h)), w, h);
  // State 2 is the value `SavePlacement` writes for a maximised window.
  if (p->State == 2) setWindowState(windowState() | Qt::WindowMaximized);
}

void TDragDictDlg::SavePlacement() {
  // Without a placement file, nothing is saved.
  if (host_.PlacementFile.empty()) return;
  // A maximised or minimised window saves its normal bounds, so restoring it gives back the size
  // it had before.
  const QRect r = (isMaximized() || isMinimized()) ? normalGeometry() : geometry();
  FormPlacement p;
  p.State = isMaximized() ? 2 : isMinimized() ? 1 : 0;
  p.Left = r.x();
  p.Top = r.y();
  p.Width = r.width();
  p.Height = r.height();
  SaveFormPlacement(host_.PlacementFile, dragdictdialog_impl::kPlacementSection, p);
}

void TDragDictDlg::showEvent(QShowEvent* event) {
  // The window stays on top of the program's others: while it is shown,
  // the program's message boxes and file dialogs open over it.
  if (auto* qt = dynamic_cast<QtUiServices*>(&ui_); qt && qt->ParentWindow() != this) {
    boxesParent_ = qt->ParentWindow();
    qt->SetParentWindow(this);
  }
  QDialog::showEvent(event);
}

void TDragDictDlg::GiveBoxesBack() {
  // Only when no one has given the services another window meanwhile.
  if (auto* qt = dynamic_cast<QtUiServices*>(&ui_); qt && qt->ParentWindow() == this)
    qt->SetParentWindow(boxesParent_);
}

void TDragDictDlg::hideEvent(QHideEvent* event) {
  // The parent is handed back before the placement is saved, so a box shown while saving does not
  // open over a hidden window.
  GiveBoxesBack();
  SavePlacement();
  QDialog::hideEvent(event);
}

void TDragDictDlg::PlaceButtons() {
  // "Move to list" sits centred on the splitter, the source box 1.3 button
  // widths right of its left edge; Undo and Add at the left.
  const int handle = AllCat->width() + Splitter1->handleWidth() / 2;
  const int w = MoveToDict->width();
  const int x = std::max(2 * w + 8, handle - w / 2);
  MoveToDict->move(x, 3);
  UndoBtn->move(2, 3);
  AddCat->move(w + 4, 3);
  const int boxLeft = x + static_cast<int>(w * 1.3);
  LoadWhat->move(boxLeft, 3);
  LoadWhat->resize(std::max(120, std::min(200, width() - boxLeft - 12)), LoadWhat->sizeHint().height());
}

bool TDragDictDlg::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    PendingAssignmentsList.Activate();
    // Activation brings the undo button's tooltip up to date with the pending moves.
    RefreshHint();
  }
  // The layout has given the grid its width by now.
  if (event->type() == QEvent::Show && fitOnShow_) FitColumns();
  if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
    QMetaObject::invokeMethod(this, [this] { PlaceButtons(); }, Qt::QueuedConnection);
  return QDialog::event(event);
}

// ---- The tree ----

void TDragDictDlg::LoadDict() {
  TOutlineCPlus& o = AllCat->Outline();
  o.Clear();
  items_.clear();
  const MainSession& s = *host_.Session;
  const DictionaryLocks& locks = s.DictInfo.Locks;
  try {
    std::vector<std::string> lines;
    // A locked inclusion dictionary is not read from disk. The lock flags go to `DragTreeItems`
    // with no lines.
    if (!locks.Inclusion)
      if (const auto file = FindDictionaryFile(s.Options.ChangeL)) lines = ReadTextLines(*file);
    items_ = DragTreeItems(lines, locks.Inclusion, locks.Exclusion, s.Options.ChangeL);
  } catch (const std::exception& e) {
    ui_.ShowError(e.what());
    items_.clear();
  }
  // The item last added at each level, to add its children to.
  std::vector<int> last{0};
  // `last` is the chain of parents, with `last[L-1]` the parent for level `L`. For example, at
  // level 1, `resize(1)` leaves [0] and the item goes under the root. At level 2 the chain [0, n]
  // keeps n as the parent. A level-1 sibling cuts the chain back to [0].
  for (const DragTreeItem& item : items_) {
    last.resize(static_cast<size_t>(item.Level));
    const int n = o.Add(last.back(), item.Text);
    // If an add fails, the items after it are not shown.
    if (n <= 0) break;
    o.GetItem(n)->Data = static_cast<intptr_t>(item.Kind);
    last.push_back(n);
  }
  o.FullExpand();
  // Selecting the first item gives a move a target right away.
  if (o.GetItemCount() > 0) o.SetSelectedItem(1);
}

DragTarget TDragDictDlg::SelectedTarget() const {
  const TOutlineNodePlus* node = AllCat->Outline().Current();
  if (!node) return DragTarget{};
  // `Data` holds the `DragItemKind` that `LoadDict` stored for the node.
  return TargetOfItem(static_cast<DragItemKind>(node->Data), node->GetFullPath());
}

void TDragDictDlg::ShowDescription() {
  const TOutlineNodePlus* node = AllCat->Outline().Current();
  std::string description;
  if (node && node->Data == static_cast<intptr_t>(DragItemKind::Category))
    description = host_.Session->DictInfo.GetCategoryDescription(SelectedTarget().Path);
  std::string shown = description;
  // In the status line, CRLF pairs become spaces, so "a\r\nb" shows as "a b". The tooltip keeps
  // the full text.
  for (size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.replace(at, 2, " ");
  StatusPanel->setText(ToQString(" " + shown));
  StatusPanel->setToolTip(ToQString(description));
  // The root and the exclusion list name no category (an empty path).
  if (node && host_.CategoryDefinition) host_.CategoryDefinition(SelectedTarget().Path, description);
}

bool TDragDictDlg::DragOverTree(const QPoint& at) {
  const QModelIndex index = AllCat->indexAt(at);
  if (!index.isValid()) return false;
  TOutlineCPlus& o = AllCat->Outline();
  const int item = o.GetItemAtRow(index.row());
  if (item < 1) return false;
  // Item 1 takes drops without being selected on hover. Items from 2 on are selected and described
  // as the pointer passes, so the status line follows the drag.
  if (item >= 2) {
    o.SetSelectedItem(item);
    ShowDescription();
  }
  return true;
}

bool TDragDictDlg::DropOnTree(const QPoint& at) {
  const QModelIndex index = AllCat->indexAt(at);
  if (!index.isValid()) return false;
  const int item = AllCat->Outline().GetItemAtRow(index.row());
  if (item < 1) return false;
  AllCat->Outline().SetSelectedItem(item);
  // The drop's data is not read. The rows moved are the grid's selected rows, which are the rows
  // being dragged.
  MoveToDictClick();
  return true;
}

bool TDragDictDlg::eventFilter(QObject* watched, QEvent* event) {
  // Only events on the tree's viewport are handled here.
  if (watched != AllCat->viewport()) return QDialog::eventFilter(watched, event);
  // Rows of this window's grid (another window's drag has no such data).
  auto ours = [this](const QDropEvent* e) {
    // A drag from another application has no source. It is accepted when its data has the grid's
    // row format.
    return (!e->source() || e->source() == WGrid) && e->mimeData() &&
           e->mimeData()->hasFormat(DragDictGridModel::kRowsMimeType);
  };
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* e = static_cast<QDragEnterEvent*>(event);
      if (ours(e)) e->acceptProposedAction();
      else e->ignore();
      // Returning true consumes the event, so the outline view's own drag handling never runs.
      return true;
    }
    case QEvent::DragMove: {
      auto* e = static_cast<QDragMoveEvent*>(event);
      if (ours(e) && DragOverTree(e->position().toPoint())) e->acceptProposedAction();
      else e->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      if (ours(e) && DropOnTree(e->position().toPoint())) e->acceptProposedAction();
      else e->ignore();
      return true;
    }
    default:
      return QDialog::eventFilter(watched, event);
  }
}

// ---- The grid ----

void TDragDictDlg::FitColumns() {
  // Each column as wide as its widest text: only the longest few texts of
  // a column are measured, so a large grid costs one pass over its bytes.
  const auto& rows = model_->AllRows();
  const int cols = model_->columnCount();
  const QFontMetrics body = WGrid->fontMetrics();
  QFont boldFont = WGrid->horizontalHeader()->font();
  boldFont.setBold(true);
  const QFontMetrics bold(boldFont);
  constexpr size_t kMeasured = 4;
  // The padding covers the focus frame on both sides. For example, a margin of 2 gives 1 + 2 × 3 =
  // 7 pixels.
  const int padding = 1 + 2 * (WGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, WGrid) + 1);
  // Per column the longest texts as (length, row), longest first; each row
  // is unpacked once.
  using Longest = std::vector<std::pair<size_t, size_t>>;
  std::vector<Longest> longest(static_cast<size_t>(std::max(cols, 0)));
  // Row 0 is the header and is measured separately. Lengths are byte counts, and each column keeps
  // its four longest in descending order. For example, lengths 5, 9, 3, 9, 7, 2 leave (9, 9, 7,
  // 5). An equal length goes after those already kept.
  for (size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string_view> cells = rows[r].CellViews();
    for (size_t c = 0; c < std::min(cells.size(), longest.size()); ++c) {
      Longest& l = longest[c];
      const size_t len = cells[c].size();
      if (l.size() == kMeasured && len <= l.back().first) continue;
      if (l.size() == kMeasured) l.pop_back();
      l.insert(std::find_if(l.begin(), l.end(), [&](const auto& k) { return k.first < len; }), {len, r});
    }
  }
  for (int c = 0; c < cols; ++c) {
    auto text = [&](size_t r) { return ToQString(rows[r].Cell(static_cast<size_t>(c))); };
    // The header is measured in bold with 8 pixels to spare, so the column is never narrower than
    // its header.
    int w = bold.horizontalAdvance(text(0)) + 8;
    for (const auto& k : longest[static_cast<size_t>(c)]) w = std::max(w, body.horizontalAdvance(text(k.second)));
    WGrid->setColumnWidth(c, w + padding);
  }
  // Column 0 is capped at half the grid's visible width, and at least 1 pixel.
  if (cols > 0) WGrid->setColumnWidth(0, std::min(WGrid->columnWidth(0), std::max(1, WGrid->viewport()->width() / 2)));
  // Before the window's first show the grid has no width of its own yet:
  // the fit is done again once it has.
  fitOnShow_ = !WGrid->isVisible();
}

void TDragDictDlg::LoadGrid(const GridSource& source) {
  WaitCursor wait;
  // The tree is reloaded first, because the category names passed to `CopyGridRows` come from
  // `items_`.
  LoadDict();
  const std::unordered_set<std::string> names = CategoryNameSet(items_);
  // Repaints stay off until all rows are in and fitted.
  WGrid->setUpdatesEnabled(false);
  // Cleared first: the rows of a large grid are freed before the new
  // ones are made, so the two never take memory together.
  model_->SetRows(PackedRows{});
  model_->SetRows(CopyGridRows(source, names));
  // The second column is left-aligned only when the source is a dictionary file.
  model_->SetSecondColumnLeft(LoadWhat->currentIndex() == DictionaryFile);
  sortColumn_ = -1;
  FitColumns();
  WGrid->setUpdatesEnabled(true);
}

void TDragDictDlg::LoadGrid(const QTableView& view) { LoadGrid(ViewGridSource(view)); }

std::vector<int> TDragDictDlg::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& i : WGrid->selectionModel()->selectedRows()) rows.push_back(i.row());
  // `selectedRows` follows the order of selection, so the rows are sorted into ascending order
  // before `TakeRows`.
  std::sort(rows.begin(), rows.end());
  return rows;
}

// ---- Sources ----

void TDragDictDlg::SetSource(int index) {
  // With signals blocked, a source set by the program is not taken for the user's choice.
  const QSignalBlocker block(LoadWhat);
  LoadWhat->setCurrentIndex(index);
}

void TDragDictDlg::LoadWhatChange(int index) {
  switch (index) {
    case AllWords:
    case IncludedWords:
    case LeftoverWords:
      // The main window is switched to the requested word list only when it shows another one. The
      // grid is then copied from that window's grid.
      if (host_.ShowIndex && host_.SetShow && host_.ShowIndex() != index) host_.SetShow(index);
      if (host_.WordGrid && host_.WordGrid()) LoadGrid(*host_.WordGrid());
      break;
    case Phrases:
      if (!host_.FindPhrases || !host_.PhraseGrid || !host_.PhraseGrid()) break;
      // An empty first cell means the phrases have not been found yet, so the phrase finder runs
      // before the copy.
      if (ViewGridSource(*host_.PhraseGrid()).CellText(1, 1).empty()) host_.FindPhrases();
      LoadGrid(*host_.PhraseGrid());
      break;
    case DictionaryFile:
      LoadDictionarySource();
      break;
    case BestKeywords:
      if (const QTableView* features = host_.BestKeywordsGrid ? host_.BestKeywordsGrid() : nullptr)
        LoadGrid(*features);
      else
        ui_.ShowInformation(kNoBestKeywords);
      break;
    case SavedGrid:
      LoadSavedGrid();
      break;
    default:
      break;
  }
}

std::optional<std::filesystem::path> TDragDictDlg::ChooseSourceFile(const char* filter) {
  FileChoice choice;
  choice.filter = filter;
  auto file = ui_.ChooseOpenFile(choice);
  // Cancelled: the grid stays, its columns fitted again.
  if (!file) FitColumns();
  return file;
}

void TDragDictDlg::LoadDictionarySource() {
  // This source reads the file's lines straight into the grid. It neither reloads the tree nor
  // clears the grid first.
  const auto file = ChooseSourceFile("Categorization list|*.CAT;*.SUB");
  if (!file) return;
  std::vector<std::string> lines;
  try {
    lines = ReadTextLines(*file);
  } catch (const std::exception& e) {
    ui_.ShowError(e.what());
    return;
  }
  model_->SetRows(DictionaryFileRows(lines));
  model_->SetSecondColumnLeft(true);
  sortColumn_ = -1;
  FitColumns();
}

void TDragDictDlg::LoadSavedGrid() {
  const auto file = ChooseSourceFile("Lexitune Grid File|*.QGF");
  if (!file) return;
  using namespace dragdictdialog_impl;
  GridFileContents grid;
  try {
    std::error_code ec;
    const uintmax_t bytes = std::filesystem::file_size(*file, ec);
    // The size check runs before the file is read. If the size cannot be read, the check is
    // skipped and reading goes ahead.
    if (!ec && bytes > kMaxSavedGridBytes)
      throw GridFileError("The grid file " + file->string() + " is larger than the editor can hold.");
    grid = ReadGridFile(ReadFileBytes(*file));
    // The product is taken in 64 bits. For example, 10,000 columns × 2,001 rows is 20,010,000
    // cells, which is over the limit and rejected.
    if (grid.cols > kMaxSavedGridColumns ||
        static_cast<int64_t>(std::max(grid.cols, 1)) * std::max(grid.rows, 1) > kMaxSavedGridCells)
      throw GridFileError("The grid file " + file->string() + " declares more cells than the editor can hold.");
  } catch (const std::exception& e) {
    ui_.ShowError(e.what());
    return;
  }
  // The widths are taken out before `grid` is moved into `SavedGridRows`.
  const std::vector<int> widths = std::move(grid.widths);
  model_->SetRows(SavedGridRows(std::move(grid)));
  model_->SetSecondColumnLeft(false);
  sortColumn_ = -1;
  fitOnShow_ = false;  // the file's widths stand
  // The file's widths are applied as given, column by column, with no fitting.
  for (size_t c = 0; c < widths.size(); ++c) WGrid->setColumnWidth(static_cast<int>(c), widths[c]);
}

// ---- Moving, undo, OK and Cancel ----

void TDragDictDlg::RefreshHint() { UndoBtn->setToolTip(ToQString(PendingAssignmentsList.UndoHint())); }

void TDragDictDlg::MoveToDictClick() {
  // Without a current tree item there is no target, so nothing moves.
  if (!AllCat->Outline().Current()) return;
  WaitCursor wait;
  const DragTarget target = SelectedTarget();
  // `TakeRows` removes the rows from the grid, and `Move` records them under the target so Undo
  // can return them.
  PendingAssignmentsList.Move(target, model_->TakeRows(SelectedRows()));
  UndoBtn->setEnabled(true);
  RefreshHint();
}

void TDragDictDlg::UndoBtnClick() {
  // Undone rows are appended at the grid's end, not put back where they were.
  for (std::vector<std::string>& row : PendingAssignmentsList.Undo()) model_->AppendRow(std::move(row));
  UndoBtn->setEnabled(!PendingAssignmentsList.Empty());
  RefreshHint();
  WGrid->setFocus();
}

void TDragDictDlg::BitBtn7Click() {
  bool close = true;
  {
    WaitCursor wait;
    if (!PendingAssignmentsList.Empty()) {
      // When the exclusion list changed, the session's copy is replaced and the host is told the
      // new lines.
      const ApplyResult r = ApplyPendingAssignments(PendingAssignmentsList, *host_.Session, *host_.Editor);
      if (r.ExclusionLines) {
        host_.Session->ExclusionWords = *r.ExclusionLines;
        if (host_.ExclusionListChanged) host_.ExclusionListChanged(*r.ExclusionLines);
      }
      // If not every move could be applied, the window stays open, and the undo button then
      // reflects whatever is still pending.
      close = r.AllApplied;
    }
  }
  UndoBtn->setEnabled(!PendingAssignmentsList.Empty());
  RefreshHint();
  // The wait cursor's scope has closed before the window is accepted.
  if (close) accept();
}

bool TDragDictDlg::MayClose() {
  // The question is asked only when moves are pending, and the count of moves is part of it.
  // Answering no keeps the window and its moves.
  if (!PendingAssignmentsList.Empty() && !ui_.AskYesNo(QuitQuestion(PendingAssignmentsList.Count()))) return false;
  // Discarding the pending moves leaves Undo with nothing, so the button is disabled.
  PendingAssignmentsList.Clear();
  UndoBtn->setEnabled(false);
  RefreshHint();
  return true;
}

void TDragDictDlg::reject() {
  // Cancel, Escape and the window's close box.
  if (MayClose()) QDialog::reject();
}

// ---- The grid's commands ----

void TDragDictDlg::KeywordInContextClick() {
  const QModelIndex current = WGrid->currentIndex();
  if (!current.isValid() || !host_.KeywordInContext) return;
  // Cell 0 is the word. Its spaces become underscores before the lookup, and an empty word looks
  // up nothing.
  const std::string word = SpacesToUnderscores(model_->Row(current.row())[0]);
  if (word.empty()) return;
  host_.KeywordInContext(word);
  // A maximised window is restored to normal size after the lookup.
  if (isMaximized()) showNormal();
}

void TDragDictDlg::AddCatClick() {
  if (!host_.AddWords) return;
  host_.AddWords();
  // The tree is reloaded so the words or categories just added show in it.
  LoadDict();
}

}  // namespace lexi
