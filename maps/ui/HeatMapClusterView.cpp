// The heat map window: clustering, orders, cluster counts, dendrograms,
// statistics, the scale, and the settings.
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <exception>

#include "engine/ui/QtText.h"
#include "maps/ui/ChartRenderer.h"
#include "maps/ui/DendrogramPainter.h"
#include "maps/ui/HeatMapGrid.h"
#include "maps/ui/HeatMapWindow.h"
#include "maps/ui/HeatmapScaleDialog.h"
#include "maps/ui/ImageZoom.h"
#include "maps/ui/WindowPlacement.h"
#include "platform/IniFile.h"

namespace lexi {

namespace heatmapclusterview_impl {

// A tree is laid out for its control; a page not shown yet has no size,
// so the tree gets at least the room of a page.
constexpr int kMinTreeWidth = 600, kMinTreeHeight = 400;

// Only a side below the minimum grows: a 300 by 500 tree becomes 600 by 500, and a tree already
// 600 by 400 or larger keeps its size.
void GiveRoom(QWidget& tree) {
  if (tree.width() < kMinTreeWidth || tree.height() < kMinTreeHeight)
    tree.resize(std::max(kMinTreeWidth, tree.width()), std::max(kMinTreeHeight, tree.height()));
}

constexpr const char* kSection = "OPTIONS";

// Signals are blocked so that setting the box does not run its change handler. The maximum is set
// before the value, so the value is not clamped to an older, smaller maximum. The maximum is at
// least 1, so an axis with no items still accepts the value 1 that callers set.
void SetCount(QSpinBox* box, int value, int maximum) {
  const QSignalBlocker block(box);
  box->setMaximum(std::max(1, maximum));
  box->setValue(value);
}

}  // namespace heatmapclusterview_impl

using namespace heatmapclusterview_impl;

// ---- Clustering ----

void THeatMapDlg::ComputeCluster(bool rows) {
  // The prefix starts every status message of this axis's pass.
  const std::string prefix = rows ? "Clustering rows - " : "Clustering columns - ";
  // A copy: the clustering takes the names over, while input_ keeps its own.
  std::vector<std::string> names = rows ? input_.keywords : input_.groupNames;
  // An axis over the limit is not clustered: its profiles are never built.
  if ((rows ? input_.rows : input_.cols) > kMaxHeatClusterItems) {
    // The axis is reset to an empty clustering that keeps only the names, so nothing from an
    // earlier run remains.
    HeatAxisClustering& axis = rows ? rows_ : cols_;
    axis = HeatAxisClustering{};
    axis.names = std::move(names);
    // The box is turned off and disabled with its signals blocked, so no order handler runs here;
    // WriteSettings skips a disabled column box, which keeps the saved choice.
    QCheckBox* box = rows ? ClusterRow : ClusterCol;
    const QSignalBlocker block(box);
    box->setChecked(false);
    box->setEnabled(false);
    return;
  }
  const HeatProfiles profiles = NormalisedProfiles(input_, rows);
  Status(prefix + "computing similarity matrix");
  // The similarity step fills the bar up to its share: up to 25 for rows, 50 for columns. At 60
  // percent a row pass shows 15.
  const double similarityShare = rows ? 25 : 50;
  std::function<void(double)> similarity = [this, similarityShare](double percent) {
    Progress->setValue(static_cast<int>(percent / 100 * similarityShare));
    // Window events run during the long computation; RunClusterClick's pass keeps another pass
    // from starting meanwhile.
    host_.ui->ProcessEvents();
  };
  bool merging = false;
  // The status changes once, on the first merge report, not on every step. Merges fill 50 to 100:
  // 40 percent shows 70.
  auto merges = [this, &merging, &prefix](double percent) {
    if (!merging) {
      merging = true;
      Status(prefix + "cluster items");
    }
    Progress->setValue(50 + static_cast<int>(percent / 2));
  };
  if (rows) {
    // The keyword similarities are shown by their page's model, read on
    // demand: nothing is copied, the status only tells the step.
    similarity = [this, similarity](double percent) {
      similarity(percent);
      if (percent >= 100) {
        Status("Clustering rows - copying data");
        Progress->setValue(50);
      }
    };
  }
  // The names are moved into the result, which replaces the axis only after clustering has
  // finished.
  HeatAxisClustering axis = ClusterHeatAxis(profiles, std::move(names), similarity, merges);
  Status(prefix + "displaying");
  (rows ? rows_ : cols_) = std::move(axis);
  const int count = (rows ? rows_ : cols_).Count();
  // Both cluster-count boxes start at 1 cluster, with their maximum at the axis's item count.
  SetCount(rows ? NbW : NbG, 1, count);
  SetCount(rows ? WNbCluster : GNbCluster, 1, count);
}

// Rows are clustered before columns, and the cluster colours are set before the orders, grids and
// trees are redrawn, because all of those read the clusters.
void THeatMapDlg::RunClusterClick() {
  // The clustering lets window events run: no other pass meanwhile.
  const PassRun pass(*host_.ui, kHeatMapPass);
  // A pass already running makes this click do nothing.
  if (!pass) return;
  Progress->setVisible(true);
  Status("Preparing matrix");
  ComputeCluster(true);
  ComputeCluster(false);
  {
    // The leaf choices return to their first entry with signals blocked; the trees are drawn once
    // below.
    const QSignalBlocker a(WLeaves), b(GLeaves);
    WLeaves->setCurrentIndex(0);
    GLeaves->setCurrentIndex(0);
  }
  // One cluster per axis to start with, matching the count boxes that ComputeCluster set to 1.
  state_->rowClusters = SetClusterColor(rows_, 1);
  state_->colClusters = SetClusterColor(cols_, 1);
  wordModel_->Refresh();
  groupModel_->Refresh();
  ApplyRowOrder();
  ApplyColumnOrder();
  try {
    RedrawTree();
    RedrawTreeGroup();
  } catch (const std::exception&) {
    // A tree that cannot be drawn leaves its page empty; the map stays.
  }
  ShowStat();
  Progress->setVisible(false);
  // An empty note clears the status. The columns' note is written last, so it is the one shown
  // when both axes are over the limit.
  std::string note;
  if (!rows_.clustered) note = "Rows are not clustered: more than 5,000 keywords";
  if (!cols_.clustered) note = "Columns are not clustered: more than 5,000 groups";
  Status(note);
}

// ---- Orders and cluster counts ----

void THeatMapDlg::ApplyRowOrder() {
  // Cluster order needs both the checked box and a clustered axis; otherwise the sort chosen in
  // SortOrder decides the order. The left tree, its count box and the red lines appear only with
  // the cluster order.
  const bool clustered = ClusterRow->isChecked() && rows_.clustered;
  state_->rowOrder = clustered ? LeafPermutation(rows_) : HeatRowOrder(input_, SortOrder->currentIndex());
  state_->rowLines = clustered;
  LeftTree->setVisible(clustered);
  NbW->setVisible(clustered);
  SortOrder->setVisible(!clustered);
  model_->Refresh();
  RedrawSideTrees();
}

void THeatMapDlg::ApplyColumnOrder() {
  const bool clustered = ClusterCol->isChecked() && cols_.clustered;
  if (clustered) {
    // The leaf order of the columns' dendrogram.
    state_->colOrder = LeafPermutation(cols_);
  } else {
    // colOrder must already hold input_.cols entries; it becomes the identity, for example 0, 1, 2
    // for three groups.
    for (int c = 0; c < input_.cols; ++c) state_->colOrder[static_cast<size_t>(c)] = c;
  }
  state_->colLines = clustered;
  // The headings are top-aligned only in cluster order, both in the shared state and in the header
  // that paints them.
  state_->headingsTop = clustered;
  HeatHeader->topAligned = clustered;
  TopTree->setVisible(clustered);
  NbG->setVisible(clustered);
  // The group dendrogram page and the group similarity tab are shown only when the columns are
  // clustered.
  PageControl->setTabVisible(PageControl->indexOf(GroupPage), clustered);
  StatTabs->setTabVisible(StatTabs->indexOf(GroupSimPage), clustered);
  model_->Refresh();
  RedrawSideTrees();
}

void THeatMapDlg::ClusterCountChanged(bool rows, int k) {
  // Changes made while the window is being set up are ignored; Initialize draws everything once at
  // its end.
  if (!initialized_) return;
  // The highlighted words belong to a cluster from the old count, so they are dropped.
  searchWords_.clear();
  if (rows) {
    state_->rowClusters = SetClusterColor(rows_, k);
    RedrawTree();
  } else {
    state_->colClusters = SetClusterColor(cols_, k);
    RedrawTreeGroup();
  }
  RedrawSideTrees();
  // The red lines between clusters are painted by the grid's delegate, so the grid must repaint.
  HeatGrid->viewport()->update();
}

// ---- Dendrograms ----

void THeatMapDlg::DrawAxisTree(bool group) {
  const HeatAxisClustering& axis = group ? cols_ : rows_;
  // An axis that was not clustered keeps whatever its page shows.
  if (!axis.clustered) return;
  TImageZoom& tree = group ? *GTree : *WTree;
  const QComboBox& leaves = group ? *GLeaves : *WLeaves;
  DendrogramOptions o;
  o.clusterCount = (group ? NbG : NbW)->value();
  o.fontSize = group ? groupFontSize_ : wordFontSize_;
  // The second leaf choice lays the leaves out by similarity. The combo text, in upper case, is
  // the title.
  o.bySimilarity = leaves.currentIndex() == 1;
  o.title = FromQString(leaves.currentText().toUpper());
  // Only the word tree highlights the words of a clicked cluster.
  if (!group) o.searchWords = searchWords_;
  GiveRoom(tree);
  std::string error;
  // The label width and the drawn flag of this axis are passed for DrawDendrogram to use and
  // update.
  auto layout = DrawDendrogram(tree, axis.treeLines, axis.stepLines,
                               HeatClusterList(axis, group ? state_->colClusters : state_->rowClusters), o,
                               group ? gLabelWidth_ : wLabelWidth_, group ? gDrawn_ : wDrawn_, error);
  // The layout is replaced only when drawing returned one, so clicks and side trees keep using the
  // last layout drawn.
  if (layout) (group ? gLayout_ : wLayout_) = std::move(layout);
}

void THeatMapDlg::RedrawTree() {
  DrawAxisTree(false);
  // The button needs highlighted words and a host that can retrieve them.
  SearchWords->setEnabled(!searchWords_.empty() && static_cast<bool>(host_.retrieve));
}

void THeatMapDlg::RedrawTreeGroup() { DrawAxisTree(true); }

void THeatMapDlg::WTreeMouseDown(int pictureY) {
  // With a single cluster there is nothing to pick, and without a layout there are no rows to hit.
  if (NbW->value() <= 1 || !wLayout_) return;
  // The leaf nearest to the click, by its label row.
  const int row = DendrogramRowAt(pictureY, wLayout_->lineHeight);
  // Rows are 1-based and must fall on a drawn label.
  if (row < 1 || row > static_cast<int>(wLayout_->labels.size())) return;
  const std::string& name = wLayout_->labels[static_cast<size_t>(row - 1)].text;
  // The leaf's item: the position in the leaf order of the row drawn.
  int item = 0;
  // The leaf order is 1-based. If row 3 has leafOrder[2] = 7 and names[6] matches the label, the
  // item is 7; otherwise the item is found by searching the names for the label.
  if (static_cast<size_t>(row) <= rows_.leafOrder.size() &&
      rows_.names[static_cast<size_t>(rows_.leafOrder[static_cast<size_t>(row - 1)] - 1)] == name)
    item = rows_.leafOrder[static_cast<size_t>(row - 1)];
  else
    item = IndexOfExactString(rows_.names, name) + 1;
  // The words of the clicked item's cluster are highlighted by the redraw.
  searchWords_ = ClusterSearchWords(rows_, state_->rowClusters, item);
  RedrawTree();
}

void THeatMapDlg::SearchWordsClick() {
  if (!searchWords_.empty() && host_.retrieve) host_.retrieve(searchWords_);
}

void THeatMapDlg::ZoomTree(bool group, int delta) {
  int& size = group ? groupFontSize_ : wordFontSize_;
  // The size stays within 4 to 30; at 30 a further zoom in leaves the size unchanged and nothing
  // is redrawn.
  const int next = std::clamp(size + delta, 4, 30);
  if (next == size) return;
  size = next;
  group ? RedrawTreeGroup() : RedrawTree();
  // The side trees paint from the layouts, so they follow a redrawn tree.
  RedrawSideTrees();
}

// ---- Statistics ----

void THeatMapDlg::ShowStat() {
  statModel_->SetRows(HeatStatisticsRows(rows_, cols_));
  // Spans from earlier rows are cleared. Every "Clustering progress" row is then spread across all
  // four columns.
  StatGrid->clearSpans();
  for (int r = 0; r < statModel_->rowCount(); ++r) {
    const std::string& first = statModel_->Rows()[static_cast<size_t>(r)][0];
    if (first.rfind("Clustering progress", 0) == 0) StatGrid->setSpan(r, 0, 1, 4);
  }
  StatGrid->setColumnWidth(0, 60);
}

void THeatMapDlg::FitSimilarityColumns() {
  for (QTableView* grid : {WordGrid, GroupGrid}) {
    const QFontMetrics fm(grid->horizontalHeader()->font());
    const QAbstractItemModel* m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c) {
      // Each column fits its heading plus 10 pixels, and is never narrower than 35.
      const int w = fm.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString()) + 10;
      grid->setColumnWidth(c, std::max(35, w));
    }
  }
}

QTableView* THeatMapDlg::CurrentStatGrid() const { return qobject_cast<QTableView*>(StatTabs->currentWidget()); }

std::string THeatMapDlg::CurrentStatTitle() const {
  const QWidget* w = StatTabs->currentWidget();
  // The title is chosen by whichever statistics tab is current.
  return w == WordGrid ? "Word by Word matrix" : w == GroupGrid ? "Group by Group matrix" : "Clustering statistics";
}

void THeatMapDlg::StatSaveClick() {
  // Saving and printing are optional host callbacks.
  if (host_.saveTable) host_.saveTable(CurrentStatTitle(), *CurrentStatGrid());
}

void THeatMapDlg::StatPrintClick() {
  if (host_.printTable) host_.printTable(CurrentStatTitle(), *CurrentStatGrid());
}

// ---- Scale and legend ----

void THeatMapDlg::UpdateLegend() {
  const int lo = MinVal->value(), hi = MaxVal->value();
  // The scale is derived from the value range and the two spin boxes.
  state_->scale = ComputeHeatScale(minimum_, values_.maximum, lo, hi);
  std::array<Rgb, 11> colors;
  // The swatches sample the scheme at heats 0, 10, ... 100; swatch 3 is heat 30.
  for (int i = 0; i < 11; ++i) colors[static_cast<size_t>(i)] = GetHeatColor(state_->scheme, i * 10.0);
  Legend->Set(HeatLegendTexts(state_->scale, lo, hi), colors);
  // Cell colours depend on the scale, so the grid repaints.
  HeatGrid->viewport()->update();
}

void THeatMapDlg::MinValChange() {
  // MaxVal is kept above MinVal: MinVal 50 with MaxVal 40 moves MaxVal to 51. Its signals are
  // blocked, so MaxValChange does not run in turn.
  if (MaxVal->value() <= MinVal->value()) {
    const QSignalBlocker block(MaxVal);
    MaxVal->setValue(MinVal->value() + 1);
  }
  if (initialized_) UpdateLegend();
}

void THeatMapDlg::MaxValChange() {
  if (MinVal->value() >= MaxVal->value()) {
    const QSignalBlocker block(MinVal);
    MinVal->setValue(MaxVal->value() - 1);
  }
  if (initialized_) UpdateLegend();
}

void THeatMapDlg::ColorSchemeChange() {
  // An empty combo gives index -1, which is read as scheme 0.
  state_->scheme = std::max(0, ColorScheme->currentIndex());
  if (initialized_) UpdateLegend();
}

// Only stores the range; the caller must run UpdateLegend.
void THeatMapDlg::SetRange(double minimum, double maximum) {
  minimum_ = minimum;
  values_.maximum = maximum;
}

void THeatMapDlg::ElPopupButton1Click() {
  THeatmapScaleDlg* dlg = host_.scaleDlg;
  if (!dlg) return;
  dlg->SetRange(minimum_, values_.maximum);
  // A cancelled dialog leaves the range and the legend unchanged.
  if (dlg->exec() != QDialog::Accepted) return;
  SetRange(dlg->Minimum(), dlg->Maximum());
  UpdateLegend();
}

void THeatMapDlg::PrepareOpening() {
  // The grid is sized before clustering, and sized again at the end because Initialize restores
  // the heat font size.
  ResizeGrid();
  RunClusterClick();
  Initialize();
  UpdateLegend();
  ResizeGrid();
}

// ---- Settings ----

void THeatMapDlg::Initialize() {
  // The change handlers skip their redraws while the settings are restored.
  initialized_ = false;
  const IniFile ini = IniFile::Load(host_.settingsFile);
  RestoreTabPlacement(*this, ini.ReadString(kSection, "Heatmap", ""));
  if (ini.ReadBool(kSection, "Heatmap State", false)) setWindowState(windowState() | Qt::WindowMaximized);
  {
    // The boxes' handlers wait: what they would redraw is drawn once below.
    const QSignalBlocker a(ColorScheme), b(ClusterCol), c(WLeaves), d(GLeaves);
    // Stored indices are clamped to the combo's entries; a stored 9 selects scheme 5.
    ColorScheme->setCurrentIndex(std::clamp(ini.ReadInteger(kSection, "Heatmap colors", 0), 0, 5));
    // A disabled box belongs to an axis over the limit and stays off.
    if (ClusterCol->isEnabled()) ClusterCol->setChecked(ini.ReadBool(kSection, "Cluster columns", true));
    WLeaves->setCurrentIndex(std::clamp(ini.ReadInteger(kSection, "Word leaves", 0), 0, 1));
    GLeaves->setCurrentIndex(std::clamp(ini.ReadInteger(kSection, "Group leaves", 0), 0, 1));
  }
  // The scheme is copied by hand because the combo's signal was blocked.
  state_->scheme = ColorScheme->currentIndex();
  wordFontSize_ = std::clamp(ini.ReadInteger(kSection, "Word Font Size", 9), 4, 30);
  groupFontSize_ = std::clamp(ini.ReadInteger(kSection, "Group Font Size", 9), 4, 30);
  heatFontSize_ = std::clamp(ini.ReadInteger(kSection, "Heat Font Size", 9), 1, 72);
  // The flag is set before the redraws below, so the handlers they trigger are not skipped.
  initialized_ = true;
  ApplyColumnOrder();
  RedrawTree();
  RedrawTreeGroup();
  FitSimilarityColumns();
}

void THeatMapDlg::WriteSettings() const {
  // The file is loaded first, so keys that are not written here are saved back unchanged.
  IniFile ini = IniFile::Load(host_.settingsFile);
  const bool maximised = isMaximized();
  // The placement is written only for a normal window, so a maximised one does not overwrite it.
  if (!maximised) ini.WriteString(kSection, "Heatmap", CurrentTabPlacement(*this));
  ini.WriteBool(kSection, "Heatmap State", maximised);
  ini.WriteInteger(kSection, "Heatmap colors", ColorScheme->currentIndex());
  // A box forced off by an axis over the limit keeps the choice saved before.
  if (ClusterCol->isEnabled()) ini.WriteBool(kSection, "Cluster columns", ClusterCol->isChecked());
  ini.WriteInteger(kSection, "Word leaves", WLeaves->currentIndex());
  ini.WriteInteger(kSection, "Word Font Size", wordFontSize_);
  ini.WriteInteger(kSection, "Group leaves", GLeaves->currentIndex());
  ini.WriteInteger(kSection, "Group Font Size", groupFontSize_);
  ini.WriteInteger(kSection, "Heat Font Size", heatFontSize_);
  ini.Save(host_.settingsFile);
}

void THeatMapDlg::done(int result) {
  try {
    // A failure to save is reported, but the dialog closes anyway.
    WriteSettings();
  } catch (const std::exception& e) {
    host_.ui->ShowError(e.what());
  }
  QDialog::done(result);
}

}  // namespace lexi
