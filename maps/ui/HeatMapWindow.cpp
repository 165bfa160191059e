// The heat map window: its pages, controls and handlers' wiring.
#include "maps/ui/HeatMapWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/ui/QtText.h"
#include "maps/ui/DendrogramPainter.h"
#include "maps/ui/HeatMapGrid.h"
#include "maps/ui/ImageZoom.h"

namespace lexi {

namespace heatmapwindow_impl {

// Builds the heat map dialog and wires its controls. The constructor computes the heat values once
// and gives the shared HeatGridState pointers to the input and values, with unclustered row and
// column orders. It then builds four tab pages and connects their signals. The grid's model and
// delegate both read that same state. The two side trees paint through callbacks into PaintTopTree
// and PaintLeftTree, and they repaint whenever the grid scrolls or the splitter moves. Connect has
// to run after every Build* call, because it dereferences controls that only those calls create,
// such as WTree, WNbCluster and SearchWords. The small helpers here give each kind of control one
// uniform setup.
QSpinBox* CountBox(QWidget* parent, const char* name) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(1, 100);
  s->setValue(3);
  return s;
}

// Item index 0 is the agglomeration order and index 1 the similarity index; WLeaves and GLeaves
// both use this order.
QComboBox* LeavesBox(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems({"Agglomeration Order", "Similarity Index"});
  return c;
}

QToolButton* Tool(QWidget* parent, const char* text, const char* name, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setObjectName(name);
  b->setToolTip(hint);
  return b;
}

// Rows are fixed at 20 pixels and never wrap, so the heat grid and the three statistics tables
// share one row height.
QTableView* Table(QWidget* parent, const char* name) {
  auto* t = new QTableView(parent);
  t->setObjectName(name);
  t->setWordWrap(false);
  t->verticalHeader()->setDefaultSectionSize(20);
  return t;
}

}  // namespace heatmapwindow_impl

using namespace heatmapwindow_impl;

THeatMapDlg::THeatMapDlg(HeatMapInput input, HeatMapHost host, QWidget* parent)
    : QDialog(parent), input_(std::move(input)), host_(std::move(host)), state_(std::make_unique<HeatGridState>()) {
  setObjectName("HeatMapDlg");
  setWindowTitle("Heatmap");
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  // state_ keeps raw pointers to input_ and values_, which is safe because QDialog can be neither
  // copied nor moved, so both members keep their addresses for the dialog's life.
  values_ = ComputeHeatValues(input_);
  state_->input = &input_;
  state_->values = &values_;
  // Both orders start as the identity permutation until a clustering reorders them; for example, 3
  // rows give rowOrder {0, 1, 2}.
  state_->rowOrder.resize(static_cast<size_t>(input_.rows));
  state_->colOrder.resize(static_cast<size_t>(input_.cols));
  for (int r = 0; r < input_.rows; ++r) state_->rowOrder[static_cast<size_t>(r)] = r;
  for (int c = 0; c < input_.cols; ++c) state_->colOrder[static_cast<size_t>(c)] = c;
  // This replaces the plain "Heatmap" title set above with a caption built from the input's case
  // occurrence.
  setWindowTitle(ToQString(HeatMapCaption(input_.caseOccurrence)));

  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  PageControl->addTab(BuildMapPage(), "Heatmap");
  // The keyword page is built before the group page, and each call stores its own tree, leaves box
  // and cluster box in the W or G members.
  WordPage = BuildTreePage(false);
  GroupPage = BuildTreePage(true);
  PageControl->addTab(WordPage, "Keyword dendrogram");
  PageControl->addTab(GroupPage, "Group dendrogram");
  StatPage = BuildStatPage();
  PageControl->addTab(StatPage, "Statistics");
  layout->addWidget(PageControl, 1);
  auto* bottom = new QHBoxLayout;
  StatusLabel = new QLabel(this);
  StatusLabel->setObjectName("StatusLabel");
  Progress = new QProgressBar(this);
  Progress->setObjectName("Progress");
  // The bar stays hidden until some step shows it; its scale runs from 0 to 100.
  Progress->setRange(0, 100);
  Progress->setVisible(false);
  auto* close = new QPushButton("Close", this);
  close->setObjectName("CloseBtn");
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  bottom->addWidget(StatusLabel, 1);
  bottom->addWidget(Progress);
  bottom->addWidget(close);
  layout->addLayout(bottom);
  resize(900, 650);
  // Connect comes last because it reaches controls from every page, including the ones
  // BuildTreePage assigns.
  Connect();
}

THeatMapDlg::~THeatMapDlg() = default;

QWidget* THeatMapDlg::BuildMapPage() {
  auto* page = new QWidget(this);
  auto* layout = new QHBoxLayout(page);
  auto* area = new QWidget(page);
  auto* grid = new QGridLayout(area);
  grid->setSpacing(0);
  grid->setContentsMargins(0, 0, 0, 0);
  TopTree = new SideTree(area);
  TopTree->setObjectName("TopTree");
  TopTree->setMinimumHeight(80);
  LeftTree = new SideTree(area);
  LeftTree->setObjectName("LeftTree");
  LeftTree->setMinimumWidth(80);
  HeatGrid = Table(area, "HeatGrid");
  // The model and the delegate (created below) both hold references to *state_, so any change to
  // the orders in the state shows in both.
  model_ = new HeatGridModel(*state_, HeatGrid);
  HeatGrid->setModel(model_);
  // The rotated header replaces the default horizontal header and is owned by the grid.
  HeatHeader = new RotatedHeader(HeatGrid);
  HeatGrid->setHorizontalHeader(HeatHeader);
  HeatGrid->verticalHeader()->setVisible(false);
  HeatGrid->setItemDelegate(new HeatGridDelegate(*state_, *model_, HeatGrid));
  HeatGrid->setShowGrid(false);
  HeatGrid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  HeatGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  // The top tree sits above the grid's column and the left tree beside its row, leaving cell (0,
  // 0) empty; only the grid's row and column stretch.
  grid->addWidget(TopTree, 0, 1);
  grid->addWidget(LeftTree, 1, 0);
  grid->addWidget(HeatGrid, 1, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
  GridSplitter = new QSplitter(Qt::Horizontal, page);
  GridSplitter->setObjectName("GridSplitter");
  GridSplitter->addWidget(area);
  // The controls panel must be built after HeatGrid exists, because it parents the "Show hits"
  // action to the grid.
  GridSplitter->addWidget(BuildMapControls());
  GridSplitter->setStretchFactor(0, 1);
  layout->addWidget(GridSplitter);
  // The paint callbacks are set once the trees exist; each band draws itself through the dialog's
  // own painting code.
  TopTree->paintBand = [this](QPainter& p, const QSize& s) { PaintTopTree(p, s); };
  LeftTree->paintBand = [this](QPainter& p, const QSize& s) { PaintLeftTree(p, s); };
  return page;
}

QWidget* THeatMapDlg::BuildMapControls() {
  auto* panel = new QWidget(this);
  auto* v = new QVBoxLayout(panel);
  v->addWidget(new QLabel("Colors:", panel));
  ColorScheme = new QComboBox(panel);
  ColorScheme->setObjectName("ColorScheme");
  for (const char* item : HeatColorSchemes()) ColorScheme->addItem(item);
  v->addWidget(ColorScheme);
  Legend = new HeatLegend(panel);
  Legend->setObjectName("Legend");
  v->addWidget(Legend);
  MinVal = new QSlider(Qt::Horizontal, panel);
  MinVal->setObjectName("MinVal");
  // The minimum slider runs from 0 to 99 and the maximum from 1 to 100, so the minimum can never
  // reach 100 and the maximum can never reach 0.
  MinVal->setRange(0, 99);
  MinVal->setValue(0);
  MaxVal = new QSlider(Qt::Horizontal, panel);
  MaxVal->setObjectName("MaxVal");
  MaxVal->setRange(1, 100);
  MaxVal->setValue(100);
  v->addWidget(MinVal);
  v->addWidget(MaxVal);
  SetLimitsBtn = new QPushButton("Set limits...", panel);
  SetLimitsBtn->setObjectName("ElPopupButton1");
  v->addWidget(SetLimitsBtn);
  ClusterRow = new QCheckBox("Clustering of rows", panel);
  ClusterRow->setObjectName("ClusterRow");
  ClusterRow->setChecked(true);
  v->addWidget(ClusterRow);
  NbW = CountBox(panel, "NbW");
  v->addWidget(NbW);
  SortOrder = new QComboBox(panel);
  SortOrder->setObjectName("SortOrder");
  for (const char* item : HeatSortOrders()) SortOrder->addItem(item);
  // The sort order box starts hidden, but its index changes still call ApplyRowOrder through
  // Connect.
  SortOrder->setVisible(false);
  v->addWidget(SortOrder);
  ClusterCol = new QCheckBox("Clustering of columns", panel);
  ClusterCol->setObjectName("ClusterCol");
  ClusterCol->setChecked(true);
  v->addWidget(ClusterCol);
  NbG = CountBox(panel, "NbG");
  v->addWidget(NbG);
  auto* zoom = new QHBoxLayout;
  ZoomInBtn = Tool(panel, "+", "ZoomInBtn", "Zoom In");
  ZoomOutBtn = Tool(panel, "-", "ZoomOutBtn", "Zoom Out");
  zoom->addWidget(ZoomInBtn);
  zoom->addWidget(ZoomOutBtn);
  zoom->addStretch();
  v->addLayout(zoom);
  HitsBtn = new QPushButton("View hits for selected cells", panel);
  HitsBtn->setObjectName("HitsBtn");
  // Both the button and the context-menu item are enabled only when the host supplies hitSource.
  HitsBtn->setEnabled(static_cast<bool>(host_.hitSource));
  v->addWidget(HitsBtn);
  ShowHitsItem = new QAction("Show hits", HeatGrid);
  ShowHitsItem->setObjectName("ShowHits");
  ShowHitsItem->setEnabled(static_cast<bool>(host_.hitSource));
  HeatGrid->addAction(ShowHitsItem);
  // Right-clicking the grid lists its actions, which here means "Show hits".
  HeatGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
  SaveBtn = new QPushButton("Save", panel);
  SaveBtn->setObjectName("SaveBtn");
  PrintBtn = new QPushButton("Print", panel);
  PrintBtn->setObjectName("PrintBtn");
  v->addWidget(SaveBtn);
  v->addWidget(PrintBtn);
  v->addStretch();
  return panel;
}

// One builder serves both dendrogram pages: group picks the object names and decides which W or G
// members receive the new controls.
QWidget* THeatMapDlg::BuildTreePage(bool group) {
  auto* page = new QWidget(this);
  auto* v = new QVBoxLayout(page);
  auto* bar = new QHBoxLayout;
  QComboBox* leaves = LeavesBox(page, group ? "GLeaves" : "WLeaves");
  QSpinBox* count = CountBox(page, group ? "GNbCluster" : "WNbCluster");
  bar->addWidget(leaves);
  bar->addWidget(new QLabel("Clusters:", page));
  bar->addWidget(count);
  QToolButton* in = Tool(page, "+", group ? "GZoomIn" : "WZoomIn", "Zoom In");
  QToolButton* out = Tool(page, "-", group ? "GZoomOut" : "WZoomOut", "Zoom Out");
  bar->addWidget(in);
  bar->addWidget(out);
  auto* save = new QPushButton("Save", page);
  save->setObjectName(group ? "GSaveBtn" : "WSaveBtn");
  auto* print = new QPushButton("Print", page);
  print->setObjectName(group ? "GPrintBtn" : "WPrintBtn");
  bar->addWidget(save);
  bar->addWidget(print);
  // Only the keyword page gets the retrieval button, and it starts disabled.
  if (!group) {
    SearchWords = new QPushButton("Keyword retrieval", page);
    SearchWords->setObjectName("SearchWords");
    SearchWords->setEnabled(false);
    bar->addWidget(SearchWords);
  }
  bar->addStretch();
  v->addLayout(bar);
  auto* tree = new TImageZoom(page);
  tree->setObjectName(group ? "GTree" : "WTree");
  v->addWidget(tree, 1);
  (group ? GTree : WTree) = tree;
  (group ? GLeaves : WLeaves) = leaves;
  (group ? GNbCluster : WNbCluster) = count;
  // Each lambda captures group, so the same handlers serve both pages.
  connect(in, &QToolButton::clicked, this, [this, group] { ZoomTree(group, 1); });
  connect(out, &QToolButton::clicked, this, [this, group] { ZoomTree(group, -1); });
  connect(save, &QPushButton::clicked, this, [this, group] { SaveTree(group, false); });
  connect(print, &QPushButton::clicked, this, [this, group] { SaveTree(group, true); });
  return page;
}

QWidget* THeatMapDlg::BuildStatPage() {
  auto* page = new QWidget(this);
  auto* v = new QVBoxLayout(page);
  StatTabs = new QTabWidget(page);
  StatTabs->setObjectName("StatTabs");
  WordGrid = Table(page, "WordGrid");
  GroupGrid = Table(page, "GroupGrid");
  StatGrid = Table(page, "StatGrid");
  // The keyword table takes rows_ and the group table takes cols_, the two axis clusterings.
  wordModel_ = new SimilarityModel(rows_, true, WordGrid);
  groupModel_ = new SimilarityModel(cols_, false, GroupGrid);
  statModel_ = new StatisticsModel(StatGrid);
  WordGrid->setModel(wordModel_);
  GroupGrid->setModel(groupModel_);
  StatGrid->setModel(statModel_);
  StatGrid->horizontalHeader()->setVisible(false);
  StatGrid->verticalHeader()->setVisible(false);
  StatTabs->addTab(StatGrid, "Clustering statistics");
  StatTabs->addTab(WordGrid, "Keyword x Keyword");
  StatTabs->addTab(GroupGrid, "Group x Group");
  // GroupSimPage names the same widget as GroupGrid.
  GroupSimPage = GroupGrid;
  v->addWidget(StatTabs, 1);
  auto* bar = new QHBoxLayout;
  auto* save = new QPushButton("Save", page);
  save->setObjectName("StatSaveBtn");
  // The Save and Print buttons are enabled only when the host supplies the matching callbacks.
  save->setEnabled(static_cast<bool>(host_.saveTable));
  auto* print = new QPushButton("Print", page);
  print->setObjectName("StatPrintBtn");
  print->setEnabled(static_cast<bool>(host_.printTable));
  bar->addStretch();
  bar->addWidget(save);
  bar->addWidget(print);
  v->addLayout(bar);
  connect(save, &QPushButton::clicked, this, &THeatMapDlg::StatSaveClick);
  connect(print, &QPushButton::clicked, this, &THeatMapDlg::StatPrintClick);
  return page;
}

void THeatMapDlg::Connect() {
  connect(ColorScheme, &QComboBox::currentIndexChanged, this, [this] { ColorSchemeChange(); });
  connect(MinVal, &QSlider::valueChanged, this, [this] { MinValChange(); });
  connect(MaxVal, &QSlider::valueChanged, this, [this] { MaxValChange(); });
  connect(SetLimitsBtn, &QPushButton::clicked, this, &THeatMapDlg::ElPopupButton1Click);
  connect(ClusterRow, &QCheckBox::toggled, this, [this] { ApplyRowOrder(); });
  connect(SortOrder, &QComboBox::currentIndexChanged, this, [this] { ApplyRowOrder(); });
  connect(ClusterCol, &QCheckBox::toggled, this, [this] { ApplyColumnOrder(); });
  // The two boxes of each axis mirror each other.
  for (auto [a, b, rows] : {std::tuple{NbW, WNbCluster, true}, std::tuple{NbG, GNbCluster, false}}) {
    // Connections run in both directions, from the map panel's box to the dendrogram page's box
    // and back.
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
      // The init-captures copy the loop's structured bindings into each lambda.
      connect(from, &QSpinBox::valueChanged, this, [this, to = to, rows = rows](int k) {
        {
          // Blocking the mirrored box keeps its own valueChanged from firing, which would loop
          // back here and call ClusterCountChanged a second time. For example, setting NbW to 5
          // silently sets WNbCluster to 5, then calls ClusterCountChanged(true, 5) once.
          const QSignalBlocker block(to);
          to->setValue(k);
        }
        ClusterCountChanged(rows, k);
      });
    }
  }
  // Changing the leaf order redraws only the tree on its own page.
  connect(WLeaves, &QComboBox::currentIndexChanged, this, [this] { RedrawTree(); });
  connect(GLeaves, &QComboBox::currentIndexChanged, this, [this] { RedrawTreeGroup(); });
  connect(ZoomInBtn, &QToolButton::clicked, this, [this] { ZoomHeat(1); });
  connect(ZoomOutBtn, &QToolButton::clicked, this, [this] { ZoomHeat(-1); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(false); });
  connect(PrintBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(true); });
  connect(SearchWords, &QPushButton::clicked, this, &THeatMapDlg::SearchWordsClick);
  connect(HitsBtn, &QPushButton::clicked, this, &THeatMapDlg::ShowHits);
  connect(ShowHitsItem, &QAction::triggered, this, &THeatMapDlg::ShowHits);
  // The click's widget y coordinate is converted into the picture's coordinate before it is
  // handled.
  connect(WTree, &TImageZoom::mousePressed, this,
          [this](QMouseEvent* e) { WTreeMouseDown(WTree->ClientToPictureY(e->position().toPoint().y())); });
  // The side trees follow the grid.
  connect(HeatGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { RedrawSideTrees(); });
  // Horizontal and vertical scrolling and splitter drags all redraw the side trees so they stay
  // aligned with the grid.
  connect(HeatGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { RedrawSideTrees(); });
  connect(GridSplitter, &QSplitter::splitterMoved, this, [this] { RedrawSideTrees(); });
}

void THeatMapDlg::Status(const std::string& text) {
  StatusLabel->setText(ToQString(text));
  // repaint paints at once rather than at the next event-loop pass, so the text shows even while
  // long work blocks the loop.
  StatusLabel->repaint();
}

}  // namespace lexi
