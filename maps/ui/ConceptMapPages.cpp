// The scaling options group and the two map pages of the dendrogram window:
// their controls and what each control does.
#include "maps/ui/ConceptMapPages.h"

#include <QCheckBox>
#include <QDial>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/ui/PlatformPalette.h"
#include "engine/ui/QtText.h"
#include "maps/ConceptChartSettings.h"
#include "maps/ConceptMap.h"
#include "maps/ui/ChartView.h"
#include "maps/ui/ConceptChartDialog.h"
#include "maps/ui/DendrogramWindow.h"
#include "maps/ui/ExTrackBar.h"

namespace lexi {

namespace conceptmappages_impl {

// Creates a push button owned by `parent` and gives it an object name, so it can be found by that
// name among the parent's children.
QPushButton* MapButton(QWidget* parent, const char* text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

// Creates a 64×64 dial whose range is 0 to 359 with wrapping on, so turning past 359 goes back to
// 0. `DisplayMDS` passes its value as the turn given to `Turn2D` or `Turn3D`.
QDial* MapKnob(QWidget* parent, const char* name) {
  auto* d = new QDial(parent);
  d->setObjectName(name);
  d->setRange(0, 359);
  d->setWrapping(true);
  d->setValue(kKnobDefault);
  d->setFixedSize(64, 64);
  return d;
}

// The range starts at 1..1. `SetClusterBoxes` later raises the maximum to the window's cluster
// count when a map page is entered.
QSpinBox* MapClusterBox(QWidget* parent, const char* name) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(1, 1);
  return s;
}

}  // namespace conceptmappages_impl

using namespace conceptmappages_impl;

// Parenting to the window means Qt deletes this object with the window. `random_` is seeded once
// from the host's `RandomSeed` and shared by the sway animation. `Timer1` calls `AnimationTick`
// every 100 ms, but it is only created and connected here; nothing in this constructor starts it.
TConceptMaps::TConceptMaps(TDendrogram& window) : QObject(&window), w_(window), random_(window.host_.ui->RandomSeed()) {
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TConceptMaps::AnimationTick);
}

TConceptMaps::~TConceptMaps() = default;

// Builds the options group with its default values first and wires it afterwards. Because of that
// order, the `setValue` and `setChecked` calls made while building never reach `OptionChanged`,
// and so never write into the shared options.
QWidget* TConceptMaps::BuildOptionsGroup(QWidget* parent) {
  auto* group = new QGroupBox("Multidimensional scaling options", parent);
  group->setObjectName("MDSOptions");
  auto* form = new QFormLayout(group);
  ToleranceValue = new QSpinBox(group);
  ToleranceValue->setObjectName("ToleranceValue");
  ToleranceValue->setRange(kToleranceMin, kToleranceMax);
  ToleranceValue->setValue(kToleranceDefault);
  ToleranceV = new QLineEdit(group);
  ToleranceV->setObjectName("ToleranceV");
  ToleranceV->setReadOnly(true);
  // The read-only field shows the tolerance setting as text. It is kept in step with the spin box
  // both here and in the `valueChanged` handler.
  ToleranceV->setText(ToQString(ToleranceText(kToleranceDefault)));
  auto* tolerance = new QHBoxLayout;
  tolerance->addWidget(ToleranceValue);
  tolerance->addWidget(ToleranceV);
  form->addRow("Tolerance:", tolerance);
  Classic = new QRadioButton("Classical scaling", group);
  Classic->setObjectName("Classic");
  Classic->setChecked(true);
  RandomLocation = new QRadioButton("Randomized location", group);
  RandomLocation->setObjectName("RandomLocation");
  auto* start = new QVBoxLayout;
  start->addWidget(Classic);
  start->addWidget(RandomLocation);
  form->addRow("Initial configuration:", start);
  RandomSeed = new QLineEdit(group);
  RandomSeed->setObjectName("RandomSeed");
  form->addRow("Seed:", RandomSeed);
  SeedHistory = new QListWidget(group);
  SeedHistory->setObjectName("SeedHistory");
  // With sorting on, the list shows the history lines in text order, not in the order of the
  // window's `SeedHistory` vector.
  SeedHistory->setSortingEnabled(true);
  SeedHistory->setMaximumHeight(70);
  form->addRow(SeedHistory);
  MaxIterations = new QSpinBox(group);
  MaxIterations->setObjectName("MaxIterations");
  MaxIterations->setRange(0, kMaxIterationsMax);
  MaxIterations->setSingleStep(kMaxIterationsStep);
  MaxIterations->setValue(kMaxIterationsDefault);
  form->addRow("Maximum Iterations:", MaxIterations);
  Animation = new QCheckBox("Real time animation", group);
  Animation->setObjectName("Animation");
  form->addRow(Animation);
  ConnectOptions();
  // The map pages may not be built yet, so `NewRandom2D` and `NewRandom3D` can still be null here.
  // `ShowSeedControls` checks for that.
  ShowSeedControls();
  return group;
}

void TConceptMaps::ConnectOptions() {
  // The text is updated before `OptionChanged`, so it matches the spin box even when `showing_`
  // makes `OptionChanged` return at once.
  connect(ToleranceValue, &QSpinBox::valueChanged, this, [this](int v) {
    ToleranceV->setText(ToQString(ToleranceText(v)));
    OptionChanged();
  });
  // Only `Classic` is connected. The two radio buttons share one parent group and are exclusive,
  // so checking "Randomized location" also toggles `Classic` and reaches this handler.
  connect(Classic, &QRadioButton::toggled, this, [this] {
    ShowSeedControls();
    OptionChanged();
  });
  // The seed text is not copied into the options. `Compute` reads it straight from the field; this
  // connection only reports the maps' options as changed.
  connect(RandomSeed, &QLineEdit::textChanged, this, &TConceptMaps::OptionChanged);
  // A double-click copies the seed part of the clicked history line, as taken by
  // `SeedOfHistoryLine`, into the seed field.
  connect(SeedHistory, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (!item) return;
    RandomSeed->setText(ToQString(SeedOfHistoryLine(FromQString(item->text()))));
    OptionChanged();
  });
  connect(MaxIterations, &QSpinBox::valueChanged, this, &TConceptMaps::OptionChanged);
  connect(Animation, &QCheckBox::toggled, this, &TConceptMaps::OptionChanged);
}

// Copies tolerance, start mode, iteration limit and animation into the host's shared options, then
// reports a `MapOptions` change to the window. Nothing happens while `ShowOptions` is filling the
// controls.
void TConceptMaps::OptionChanged() {
  if (showing_) return;
  AnalysisOptions& o = *w_.host_.options;
  o.ToleranceValue = ToleranceValue->value();
  o.Classic = Classic->isChecked();
  o.MaxIterations = MaxIterations->value();
  o.Animation = Animation->isChecked();
  w_.Change(DendrogramChange::MapOptions);
  ShowRsqPanels();
}

// Loads the stored options into the controls while `showing_` holds back `OptionChanged`. Stored
// numbers are clamped to the spin box ranges first, so the tolerance text shows the value the box
// actually takes. For example, a stored tolerance above `kToleranceMax` shows as `kToleranceMax`.
void TConceptMaps::ShowOptions() {
  const AnalysisOptions& o = *w_.host_.options;
  showing_ = true;
  ToleranceValue->setValue(std::clamp(o.ToleranceValue, kToleranceMin, kToleranceMax));
  ToleranceV->setText(ToQString(ToleranceText(ToleranceValue->value())));
  Classic->setChecked(o.Classic);
  // Set explicitly as well, so the radio pair is right even when `Classic` already had the stored
  // state and did not toggle.
  RandomLocation->setChecked(!o.Classic);
  MaxIterations->setValue(std::clamp(o.MaxIterations, 0, kMaxIterationsMax));
  Animation->setChecked(o.Animation);
  showing_ = false;
  ShowSeedControls();
  RefreshSeedHistory();
}

// The seed field and history are enabled according to `SeedControlsUsable` of the start mode. The
// two "New random location" buttons are also disabled while a run is busy.
void TConceptMaps::ShowSeedControls() {
  const bool usable = SeedControlsUsable(Classic->isChecked());
  RandomSeed->setEnabled(usable);
  SeedHistory->setEnabled(usable);
  if (NewRandom2D) NewRandom2D->setEnabled(usable && !busy_);
  if (NewRandom3D) NewRandom3D->setEnabled(usable && !busy_);
}

// Clears and rebuilds the list from the window's `SeedHistory`, so it always mirrors that vector
// after an entry is added.
void TConceptMaps::RefreshSeedHistory() {
  SeedHistory->clear();
  for (const std::string& line : w_.SeedHistory) SeedHistory->addItem(ToQString(line));
}

QWidget* TConceptMaps::Build2DPage(QWidget* parent) {
  Page2D = new QWidget(parent);
  Chart1 = new ChartView(Page2D);
  Chart1->setObjectName("Chart1");
  // The 2-D chart starts from the model returned by `ScalingChart2D`. `DisplayMDS` later replaces
  // its series.
  Chart1->Chart() = ScalingChart2D();
  Knob1 = MapKnob(Page2D, "Knob1");
  Zoom2D = ChartToggle(Page2D, "Zoom In", "Zoom2D", false);
  ZoomReset2D = MapButton(Page2D, "Zoom Reset", "ZoomReset2D");
  NewRandom2D = MapButton(Page2D, "New random location", "NewRandom2D");
  NbCluster2D = MapClusterBox(Page2D, "NbCluster2D");
  TrackBar2D = new TExTrackBar(Page2D);
  TrackBar2D->setObjectName("TrackBar2D");
  // A 0..1 range until `SetClusterBoxes` sets the real maximum.
  TrackBar2D->setRange(0, 1);
  // The copy is the 2-D chart's picture exactly as it shows on screen.
  Copy2D = ChartCopyButton(Page2D, "Copy2D", [this] { return Chart1->Picture(); });
  Save2D = MapButton(Page2D, "Save", "Save2D");
  ChartBtn2D = MapButton(Page2D, "Chart", "ChartBtn2D");
  Print2D = MapButton(Page2D, "Print", "Print2D");
  Close2D = MapButton(Page2D, "Close", "Close2D");
  Rsq2D = MapButton(Page2D, "RSQ", "Rsq2D");
  auto* side = new QVBoxLayout;
  side->addWidget(Knob1, 0, Qt::AlignHCenter);
  for (QWidget* b : std::initializer_list<QWidget*>{Zoom2D, ZoomReset2D, NewRandom2D}) side->addWidget(b);
  side->addWidget(new QLabel("Nb clusters:", Page2D));
  side->addWidget(NbCluster2D);
  side->addWidget(TrackBar2D);
  side->addStretch(1);
  for (QWidget* b : std::initializer_list<QWidget*>{Copy2D, Save2D, ChartBtn2D, Print2D, Close2D, Rsq2D})
    side->addWidget(b);
  auto* row = new QHBoxLayout(Page2D);
  row->addWidget(Chart1, 1);
  row->addLayout(side);
  Connect2DPage();
  return Page2D;
}

// Each handler either redraws, rescales or recomputes the 2-D map, or forwards to a shared routine
// with the dimension 2.
void TConceptMaps::Connect2DPage() {
  connect(Knob1, &QDial::valueChanged, this, [this] { DisplayMDS(); });
  connect(Zoom2D, &QToolButton::toggled, this,
          [this](bool on) { Chart1->SetMode(on ? ChartView::Mode::Zoom : ChartView::Mode::None); });
  // Undoing the zoom alone would keep the current axes. `RescaleMDS` puts back the axis ranges the
  // scaling chart is drawn with.
  connect(ZoomReset2D, &QPushButton::clicked, this, [this] {
    Chart1->UndoZoom();
    RescaleMDS();
  });
  // Clearing the computed flag first lets `Compute` treat the map as new; `Compute` sets it again
  // once the run starts.
  connect(NewRandom2D, &QPushButton::clicked, this, [this] {
    w_.flags_.Map2DComputed = false;
    ComputeMDS();
  });
  connect(NbCluster2D, &QSpinBox::valueChanged, this, [this](int k) {
    // `settingBoxes_` is set while `SetClusterBoxes` writes the boxes, so those writes start no
    // cluster change.
    if (!settingBoxes_) ClusterCountChange(2, k);
  });
  // While the thumb is dragged the change waits for its release.
  connect(TrackBar2D, &QSlider::valueChanged, this, [this](int position) {
    if (settingBoxes_ || TrackBar2D->isSliderDown()) return;
    // The bar runs the other way from the box: position p gives max − p clusters, with at least 1.
    // For example, with max 6, position 2 gives 4 clusters, and position 6 gives 0, which becomes
    // 1.
    NbCluster2D->setValue(std::max(1, TrackBar2D->maximum() - position));
  });
  connect(TrackBar2D, &QSlider::sliderReleased, this,
          [this] { NbCluster2D->setValue(std::max(1, TrackBar2D->maximum() - TrackBar2D->value())); });
  connect(Save2D, &QPushButton::clicked, this, [this] { SaveChart(*Chart1); });
  connect(Print2D, &QPushButton::clicked, this, [this] { PrintChart(*Chart1); });
  connect(ChartBtn2D, &QPushButton::clicked, this, [this] { OpenChartOptions(2); });
  // The window is the context object, so the connection goes away with the window.
  connect(Close2D, &QPushButton::clicked, &w_, [this] { w_.close(); });
  connect(Rsq2D, &QPushButton::clicked, this, [this] { RsqClick(2); });
}

QWidget* TConceptMaps::Build3DPage(QWidget* parent) {
  Page3D = new QWidget(parent);
  Chart2 = new ChartView(Page3D);
  Chart2->setObjectName("Chart2");
  Chart2->Chart() = ScalingChart3D();
  // `wallColor_` holds the background used while the walls show. It starts as the system button
  // face colour.
  wallColor_ = SystemColorValue(SystemColor::ButtonFace);
  Chart2->Chart().background = wallColor_;
  Knob2 = MapKnob(Page3D, "Knob2");
  Zoom3D = ChartToggle(Page3D, "Zoom In", "Zoom3D", false);
  Rotate3D = ChartToggle(Page3D, "Rotate", "Rotate3D", true);
  FlipAxes = MapButton(Page3D, "Flip axes", "FlipAxes");
  Walls3D = ChartToggle(Page3D, "Show walls", "Walls3D", true);
  BaseLines3D = ChartToggle(Page3D, "Show base lines", "BaseLines3D", false);
  Animate3D = ChartToggle(Page3D, "Animated rotation", "Animate3D", false);
  ZoomReset3D = MapButton(Page3D, "Zoom Reset", "ZoomReset3D");
  NewRandom3D = MapButton(Page3D, "New random location", "NewRandom3D");
  NbCluster3D = MapClusterBox(Page3D, "NbCluster3D");
  Copy3D = ChartCopyButton(Page3D, "Copy3D", [this] {
    // The copy is white; the screen keeps the button face.
    ChartModel white = Chart2->Chart();
    white.background = kWhite;
    return ChartPicture(white, Chart2->size());
  });
  Save3D = MapButton(Page3D, "Save", "Save3D");
  Edit3D = MapButton(Page3D, "Edit chart", "Edit3D");
  Print3D = MapButton(Page3D, "Print", "Print3D");
  Close3D = MapButton(Page3D, "Close", "Close3D");
  Rsq3D = MapButton(Page3D, "RSQ", "Rsq3D");
  // Matches the "Rotate" toggle, which is created checked.
  Chart2->SetMode(ChartView::Mode::Rotate);
  auto* side = new QVBoxLayout;
  side->addWidget(Knob2, 0, Qt::AlignHCenter);
  // The view's toggles two by two, so the column fits a small window.
  auto* toggles = new QGridLayout;
  const std::initializer_list<QWidget*> pairs = {Zoom3D, Rotate3D, FlipAxes, Walls3D, BaseLines3D, Animate3D};
  int at = 0;
  for (QWidget* b : pairs) {
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Two columns: index `at` goes to row at/2, column at%2. For example, `Walls3D` at index 3
    // lands in row 1, column 1.
    toggles->addWidget(b, at / 2, at % 2);
    ++at;
  }
  side->addLayout(toggles);
  for (QWidget* b : std::initializer_list<QWidget*>{ZoomReset3D, NewRandom3D}) side->addWidget(b);
  side->addWidget(new QLabel("Nb clusters:", Page3D));
  side->addWidget(NbCluster3D);
  side->addStretch(1);
  for (QWidget* b : std::initializer_list<QWidget*>{Copy3D, Save3D, Edit3D, Print3D, Close3D, Rsq3D}) side->addWidget(b);
  auto* row = new QHBoxLayout(Page3D);
  row->addWidget(Chart2, 1);
  row->addLayout(side);
  Connect3DPage();
  return Page3D;
}

void TConceptMaps::Connect3DPage() {
  // Unlike the 2-D knob, this one redraws only when the 3-D map has been computed.
  connect(Knob2, &QDial::valueChanged, this, [this] {
    if (w_.flags_.Map3DComputed) DisplayMDS();
  });
  // The rotation controls share `Timer1`, `sway_` and `random_` with `AnimationTick`, which moves
  // the view on each tick.
  ConnectRotationControls(Chart2, Zoom3D, Rotate3D, Animate3D, Timer1, sway_, random_);
  connect(FlipAxes, &QPushButton::clicked, this, &TConceptMaps::FlipAxesClick);
  connect(Walls3D, &QToolButton::toggled, this, &TConceptMaps::ShowWalls);
  connect(BaseLines3D, &QToolButton::toggled, this, [this](bool on) {
    for (ChartSeries& s : Chart2->Chart().series) s.baseLine = on;
    Chart2->update();
  });
  // Unlike the 2-D page, no rescale follows; the chart is only repainted.
  connect(ZoomReset3D, &QPushButton::clicked, this, [this] {
    Chart2->UndoZoom();
    Chart2->update();
  });
  connect(NewRandom3D, &QPushButton::clicked, this, [this] {
    w_.flags_.Map3DComputed = false;
    ComputeMDS3();
  });
  connect(NbCluster3D, &QSpinBox::valueChanged, this, [this](int k) {
    if (!settingBoxes_) ClusterCountChange(3, k);
  });
  connect(Save3D, &QPushButton::clicked, this, [this] { SaveChart(*Chart2); });
  connect(Print3D, &QPushButton::clicked, this, [this] { PrintChart(*Chart2); });
  connect(Edit3D, &QPushButton::clicked, this, [this] { OpenChartOptions(3); });
  connect(Close3D, &QPushButton::clicked, &w_, [this] { w_.close(); });
  connect(Rsq3D, &QPushButton::clicked, this, [this] { RsqClick(3); });
}

void TConceptMaps::CreateChartOptions() {
  // Maps a settings section name to the chart model it edits. Any other name gives null.
  auto chartOf = [this](const std::string& name) -> ChartModel* {
    if (name == kChart1Section) return &Chart1->Chart();
    if (name == kChart2Section) return &Chart2->Chart();
    return nullptr;
  };
  auto changed = [this](const std::string& name) {
    if (name == kChart2Section) {
      // The walls' colour the "Show walls" button gives back: any colour
      // but the white that button itself puts while the walls are hidden.
      const PlatformColor background = Chart2->Chart().background;
      // Example: if the dialog sets a white background while the walls are hidden, `wallColor_`
      // keeps its old colour. "Show walls" then restores that colour, not white.
      if (Walls3D->isChecked() || background != kWhite) wallColor_ = background;
      Chart2->update();
    } else {
      Chart1->update();
    }
  };
  // The dialog is always created. Stored chart settings are read only when there is a settings
  // file.
  OpChartDlg = new TOpChartDlg(*w_.host_.ui, w_.host_.settingsFile, chartOf, changed, &w_);
  if (w_.host_.settingsFile.empty()) return;
  OpChartDlg->ReadChartSections({std::string(kChart1Section), std::string(kChart2Section)});
  // No section stays selected after loading. `OpenChartOptions` picks one each time before showing
  // the dialog.
  OpChartDlg->ChartSection.clear();
  // The loaded settings may have changed the walls, so the button is brought into line with them.
  ShowWallsState();
}

void TConceptMaps::ShowWallsState() {
  // The options dialog sets the walls itself: the button follows them
  // without redoing what it would do.
  const QSignalBlocker block(Walls3D);
  Walls3D->setChecked(Chart2->Chart().walls.visible);
}

// Unchecking the toggle and stopping the timer are both needed, so no tick runs after the window
// closes.
void TConceptMaps::StopAnimation() {
  Animate3D->setChecked(false);
  Timer1->stop();
}

// Hiding the walls saves a non-white background into `wallColor_` and shows white; showing them
// brings that colour back. The visible, back-wall pen and clip flags all follow `on`. Example:
// with the button face shown, hiding stores the button face and paints white; showing repaints the
// button face.
void TConceptMaps::ShowWalls(bool on) {
  ChartModel& c = Chart2->Chart();
  if (!on && c.background != kWhite) wallColor_ = c.background;
  c.walls.visible = on;
  c.walls.backWallPen = on;
  c.walls.clip = on;
  c.background = on ? wallColor_ : kWhite;
  Chart2->update();
}

void TConceptMaps::AnimationTick() {
  // No tick is applied while the user drags the chart or while the 3-D page is not the current
  // tab.
  if (Chart2->Dragging() || w_.OvcNotebook1->currentIndex() != TDendrogram::k3DMapPage) return;
  sway_.Tick(random_);
  Chart2->Chart().view.rotation = sway_.Rotation();
  Chart2->Chart().view.elevation = sway_.Elevation();
  Chart2->update();
}

}  // namespace lexi
