// The runs of the scaling maps: computing a map, the RSQ sweeps and the
// scaling iterations run again, the display of both maps, the cluster
// number of the map pages, and the charts' copy, save, print and options.
#include <QCheckBox>
#include <QDial>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "engine/NumberFormat.h"
#include "engine/ui/PictureSaving.h"
#include "engine/ui/Printing.h"
#include "engine/ui/QtText.h"
#include "engine/ui/WaitCursor.h"
#include "maps/ChartFile.h"
#include "maps/ConceptChartSettings.h"
#include "maps/ConceptMap.h"
#include "maps/MapCorrelation.h"
#include "maps/Scaling.h"
#include "maps/ui/ChartEditorDialog.h"
#include "maps/ui/ChartView.h"
#include "maps/ui/ConceptChartDialog.h"
#include "maps/ui/ConceptMapPages.h"
#include "maps/ui/DendrogramWindow.h"
#include "maps/ui/ExTrackBar.h"

namespace lexi {

// ---- The window's names for the map routines ----

void TDendrogram::ComputeMDS() { Maps->ComputeMDS(); }
// These window routines only forward to `Maps`, which owns the map state.
void TDendrogram::ComputeMDS3() { Maps->ComputeMDS3(); }
void TDendrogram::DisplayMDS() { Maps->DisplayMDS(); }
void TDendrogram::RescaleMDS() { Maps->RescaleMDS(); }
void TDendrogram::SetAllButtons(bool enabled) { Maps->SetAllButtons(enabled); }

// ---- Computing ----

bool& TConceptMaps::Computed(int dimensions) {
  // Returns a reference into the window's flags, so callers can both read and set whether a map is
  // current.
  return dimensions == 3 ? w_.flags_.Map3DComputed : w_.flags_.Map2DComputed;
}

// A busy run here or a window action that is pending refuses silently. Only a busy host pass, when
// the host provides a `busy` check, beeps.
bool TConceptMaps::CanStart() {
  if (busy_ || w_.Pending()) return false;
  if (w_.host_.busy && w_.host_.busy()) {
    w_.host_.ui->Beep();
    return false;
  }
  return true;
}

void TConceptMaps::ShowInfo(const std::string& text) { w_.InfoPanel->setText(ToQString(text)); }

// Cluster boxes and seed history are refreshed before the map is computed or redrawn. The
// remembered text is shown afterwards, so a run started here shows its own result.
void TConceptMaps::PageEntered(int page) {
  const int d = page == TDendrogram::k3DMapPage ? 3 : 2;
  SetClusterBoxes();
  RefreshSeedHistory();
  if (!Computed(d)) {
    Compute(d);
  } else {
    DisplayMDS();
  }
  ShowInfo(RememberedText(d));
  ShowRsqPanels();
}

void TConceptMaps::ComputeMDS() { Compute(2); }
void TConceptMaps::ComputeMDS3() { Compute(3); }

void TConceptMaps::Compute(int d) {
  const int n = w_.reading_.MapItemCount;
  // The 2-D map needs at least 2 items and the 3-D map at least 4. Both also need a clustering
  // run.
  if (n < (d == 2 ? 2 : 4) || !w_.run_) return;
  if (!CanStart()) return;
  const T2dMatrix dissimilarities = w_.reading_.Proximity.ToMatrix();
  TDendrogram::Busy scope(w_);
  if (scope.Refused()) return;
  busy_ = true;
  SetAllButtons(false);
  (d == 2 ? Rsq2D : Rsq3D)->setText("RSQ");
  WaitCursor wait;
  // Set before the run so that display callbacks during the run treat the map as computed. For
  // example, `DisplayMDS` rescales the 2-D chart only when its flag is set.
  Computed(d) = true;
  ScalingOptions o;
  o.dimensions = d;
  o.toleranceSetting = ToleranceValue->value();
  o.maxIterations = MaxIterations->value();
  o.classical = Classic->isChecked();
  if (!o.classical) o.seedText = FromQString(RandomSeed->text());
  o.realTimeAnimation = Animation->isChecked();
  T2dMatrix& config = d == 2 ? config2_ : config3_;
  ScalingCallbacks callbacks;
  callbacks.showPanel = [this](const std::string& text) { ShowInfo(text); };
  // Each intermediate configuration is stored into `config2_` or `config3_` by reference, so
  // real-time animation draws it through `DisplayMDS`.
  callbacks.display = [this, &config](const T2dMatrix& c) {
    config = c;
    DisplayMDS();
  };
  const ScalingMap map = ComputeScalingMap(dissimilarities, o, *w_.host_.ui, callbacks);
  std::string& remembered = d == 2 ? text2_ : text3_;
  if (map.computed) {
    config = map.configuration;
    DisplayMDS();
    remembered = map.infoText;
    // The seed list is rebuilt only when there is a history line and `AddSeedHistoryLine` reports
    // it was added.
    if (!map.historyLine.empty() && AddSeedHistoryLine(w_.SeedHistory, map.historyLine)) RefreshSeedHistory();
  } else {
    // Refused input (its message shown): the page computes again once entered.
    Computed(d) = false;
    config = T2dMatrix();
    remembered.clear();
    DisplayMDS();
  }
  ShowInfo(remembered);
  EndRun();
}

void TConceptMaps::EndRun() {
  busy_ = false;
  SetAllButtons(true);
  // An Escape of this run is spent: left set, it would stop the next run
  // or the tree button's next opening. A close or reopening asked for
  // meanwhile clears it itself once the window's busy scope ends.
  if (!w_.Pending()) w_.host_.ui->SetStopRequested(false);
}

// The "New random location" and RSQ buttons are left out of this list. `ShowSeedControls` and
// `ShowRsqPanels` set them from `busy_`, which callers set before disabling and clear before
// enabling. The knobs are hidden rather than disabled.
void TConceptMaps::SetAllButtons(bool enabled) {
  for (QWidget* c : std::initializer_list<QWidget*>{
           Zoom2D, ZoomReset2D, NbCluster2D, TrackBar2D, Copy2D, Save2D, ChartBtn2D, Print2D, Close2D, Zoom3D,
           Rotate3D, FlipAxes, Walls3D, BaseLines3D, Animate3D, ZoomReset3D, NbCluster3D, Copy3D, Save3D, Edit3D,
           Print3D, Close3D})
    c->setEnabled(enabled);
  Knob1->setVisible(enabled);
  Knob2->setVisible(enabled);
  ShowSeedControls();
  ShowRsqPanels();
}

// An RSQ button shows only when idle, when its map is computed, and when its configuration has one
// row per map item. For example, after a reduced matrix changes the item count, the old
// configuration no longer matches and the button hides.
void TConceptMaps::ShowRsqPanels() {
  const int n = w_.reading_.MapItemCount;
  Rsq2D->setVisible(!busy_ && w_.flags_.Map2DComputed && config2_.Rows() == n && n > 0);
  Rsq3D->setVisible(!busy_ && w_.flags_.Map3DComputed && config3_.Rows() == n && n > 0);
}

// ---- Display ----

std::vector<int> TConceptMaps::MapClusters() const {
  // With no run there are no clusters. Otherwise each map item's cluster is found by matching its
  // name against the run's item names and membership.
  if (!w_.run_) return {};
  return ClustersOfMapItems(w_.reading_.Names, w_.run_->ItemNames, w_.membership_);
}

void TConceptMaps::DisplayMDS() {
  // Guards against re-entry, since redrawing can trigger further display requests during a run's
  // callbacks.
  if (displaying_) return;
  displaying_ = true;
  const int n = w_.reading_.MapItemCount;
  const std::vector<int> clusters = MapClusters();
  const std::vector<std::string>& names = w_.reading_.Names;
  ChartModel& c1 = Chart1->Chart();
  ChartModel& c2 = Chart2->Chart();
  for (ChartModel* c : {&c1, &c2}) {
    // Automatic axes let each chart fit the new series; the 2-D chart is then rescaled below.
    c->left.automatic = c->bottom.automatic = c->depth.automatic = true;
  }
  // A configuration whose rows do not match the item count is not drawn; the chart gets empty
  // series instead.
  if (config2_.Rows() == n && n > 0) {
    FillScalingSeries(c1, Turn2D(config2_, Knob1->value(), radius_), names, clusters);
  } else {
    FillScalingSeries(c1, {}, {}, {});
  }
  if (config3_.Rows() == n && n > 0) {
    FillScalingSeries(c2, Turn3D(config3_, Knob2->value()), names, clusters);
  } else {
    FillScalingSeries(c2, {}, {}, {});
  }
  if (w_.flags_.Map2DComputed) RescaleMDS();
  Chart1->update();
  Chart2->update();
  displaying_ = false;
}

void TConceptMaps::RescaleMDS() {
  RescaleScalingChart(Chart1->Chart(), radius_);
  Chart1->update();
}

// Flips the 3-D configuration at the current knob angle. The knob is then set to `kFlippedKnob`
// with its signals blocked, so only the one `DisplayMDS` below redraws.
void TConceptMaps::FlipAxesClick() {
  if (!w_.flags_.Map3DComputed || config3_.Rows() != w_.reading_.MapItemCount) return;
  lexi::FlipAxes(config3_, Knob2->value());
  {
    const QSignalBlocker block(Knob2);
    Knob2->setValue(kFlippedKnob);
  }
  DisplayMDS();
}

// ---- RSQ ----

void TConceptMaps::RsqClick(int d) {
  if (!CanStart() || !Computed(d)) return;
  // The button's label picks the action. "RSQ" runs the RSQ optimiser and relabels the button
  // "MDS"; "MDS" runs the scaling iterations again and labels it back to "RSQ".
  if ((d == 2 ? Rsq2D : Rsq3D)->text() == "RSQ") {
    RunRsq(d);
  } else {
    RunMdsAgain(d);
  }
}

void TConceptMaps::RunRsq(int d) {
  T2dMatrix& config = d == 2 ? config2_ : config3_;
  if (config.Rows() != w_.reading_.MapItemCount) return;
  const T2dMatrix dissimilarities = w_.reading_.Proximity.ToMatrix();
  TDendrogram::Busy scope(w_);
  if (scope.Refused()) return;
  busy_ = true;
  SetAllButtons(false);
  WaitCursor wait;
  RsqCallbacks callbacks;
  callbacks.display = [this](const T2dMatrix&) { DisplayMDS(); };
  callbacks.showText = [this](const std::string& text) { ShowInfo(text); };
  RsqOptimizer optimizer(dissimilarities, config, moveCounter_, *w_.host_.ui, callbacks);
  // The 3-D run gets a step base from the 3-D chart; the 2-D run gets 0.
  optimizer.Run(d == 3 ? ScalingStepBase3D(Chart2->Chart()) : 0.0);
  DisplayMDS();
  (d == 2 ? Rsq2D : Rsq3D)->setText("MDS");
  (d == 2 ? text2_ : text3_) = optimizer.FinalText();
  ShowInfo(optimizer.FinalText());
  EndRun();
}

void TConceptMaps::RunMdsAgain(int d) {
  T2dMatrix& config = d == 2 ? config2_ : config3_;
  const int n = w_.reading_.MapItemCount;
  if (config.Rows() != n) return;
  const T2dMatrix dissimilarities = w_.reading_.Proximity.ToMatrix();
  TDendrogram::Busy scope(w_);
  if (scope.Refused()) return;
  busy_ = true;
  SetAllButtons(false);
  WaitCursor wait;
  UiServices& ui = *w_.host_.ui;
  // The stop flag is cleared first, so an earlier Escape does not end this run at once.
  ui.SetStopRequested(false);
  IterationSettings settings;
  settings.maxIterations = MaxIterations->value();
  // The setting is a count of decimals. For example, a setting of 4 gives a tolerance of 10⁻⁴ =
  // 0.0001 and 4 decimals.
  settings.tolerance = std::pow(10.0, -ToleranceValue->value());
  settings.decimals = ToleranceValue->value();
  settings.realTimeAnimation = Animation->isChecked();
  ScalingCallbacks callbacks;
  callbacks.showPanel = [this](const std::string& text) { ShowInfo(text); };
  callbacks.display = [this](const T2dMatrix&) { DisplayMDS(); };
  const IterationOutcome run = RunScalingIterations(dissimilarities, config, settings, ui, callbacks);
  DisplayMDS();
  const double r = MapCorrelation(dissimilarities, config, n / 2);
  // R² is the square of the correlation. For example, r = 0.9 gives 0.81.
  const std::string text = "Stress = " + FormatFixed(run.stress, 5) + "    R\xB2 = " + FormatFixed(r * r, 4, 6);
  (d == 2 ? text2_ : text3_) = text;
  ShowInfo(text);
  (d == 2 ? Rsq2D : Rsq3D)->setText("RSQ");
  EndRun();
}

// ---- Clusters ----

void TConceptMaps::SetClusterBoxes() {
  // k and the maximum are both at least 1, and k is capped by the maximum. The bar is set to n −
  // k, the inverse of its handler. For example, n = 8 and k = 3 give box 3 and bar 5.
  const int k = std::max(1, w_.host_.state->ClusterCount);
  const int n = std::max(1, w_.NbCluster3->maximum());
  settingBoxes_ = true;
  for (QSpinBox* box : {NbCluster2D, NbCluster3D}) {
    box->setMaximum(n);
    box->setValue(std::min(k, n));
  }
  TrackBar2D->setMaximum(n);
  TrackBar2D->setValue(n - NbCluster2D->value());
  settingBoxes_ = false;
}

void TConceptMaps::ClusterCountChange(int d, int k) {
  if (busy_ || !w_.run_ || !w_.flags_.MatrixRead) return;
  // The map is recomputed only when "Reduce" is checked and the change comes from the 3-D page or
  // while the 2-D page is current.
  const bool reduce =
      w_.Reduce->isChecked() && (d == 3 || w_.OvcNotebook1->currentIndex() == TDendrogram::k2DMapPage);
  if (reduce && !CanStart()) {
    // The map cannot be computed again now: nothing changes, the boxes
    // show k as it stays.
    SetClusterBoxes();
    return;
  }
  RunState& s = *w_.host_.state;
  s.ClusterCount = k;
  w_.SetClusterBoxes(k);
  SetClusterBoxes();
  w_.SetMDSColor();
  if (reduce) {
    w_.PaintDendrogram(false);
    // Both maps are marked stale because the reduced matrix replaces the window's reading. Only
    // this page's map is computed now; the other one computes when its page is entered.
    w_.flags_.Map2DComputed = w_.flags_.Map3DComputed = false;
    w_.reading_ = ReadReducedMatrix(w_.run_, s.DrawnClusterLines, s.DrawnClusterItems, s.ClusterCount);
    Compute(d);
  }
  DisplayMDS();
  ShowRsqPanels();
}

// ---- Pictures and chart options ----

void TConceptMaps::SaveChart(ChartView& view) {
  if (!w_.host_.saveChartDialog1) return;
  // The model is copied by value into the writer, so the file gets the chart as it was when Save
  // was clicked.
  const ChartModel chart = view.Chart();
  SaveChartToDisk(*w_.host_.ui, *w_.host_.saveChartDialog1, view.Picture(),
                  [chart](const std::filesystem::path& path) { WriteChartFile(path, chart); });
}

void TConceptMaps::PrintChart(ChartView& view) {
  // The 2-D map prints on white; the 3-D map as it shows.
  ChartModel chart = view.Chart();
  if (&view == Chart1) chart.background = kWhite;
  PrintPreview(*w_.host_.ui, ChartPicture(chart, view.size()), &w_);
}

void TConceptMaps::OpenChartOptions(int d) {
  if (!OpChartDlg || busy_) return;
  OpChartDlg->ChartSection = std::string(d == 2 ? kChart1Section : kChart2Section);
  OpChartDlg->LoadChartSetting();
  OpChartDlg->PageControl1->setCurrentIndex(0);
  const int result = OpChartDlg->exec();
  // For the 3-D chart, the walls button is brought in line after the dialog whatever its result,
  // since the dialog may have changed the walls. Only `kAdvanceEditing` goes on to the chart
  // editor.
  if (d == 3) ShowWallsState();
  if (result != TOpChartDlg::kAdvanceEditing) return;
  ChartView& view = d == 2 ? *Chart1 : *Chart2;
  EditChart(view.Chart(), d == 2 ? "2D Multidimensional Scaling Chart" : "3D Multidimensional Scaling Chart", &w_);
  view.update();
}

}  // namespace lexi
