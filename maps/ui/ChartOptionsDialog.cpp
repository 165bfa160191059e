/*
 * Builds the "Chart options" tabs over a reference to the caller's chart, writing each control
 * change into it at once and then calling `changed_` so the window repaints. The axis, legend and
 * title pages travel through ChartOptionsPages: Load fills them from LoadChartOptions, Pages reads
 * them back, and ApplyAll passes them to ApplyChartOptions. The 3-D page works on `chart_.view`
 * and the series' bars directly, through Load3D and Apply3D. While `loading_` is set, signals
 * raised by filling the controls are ignored, so half-loaded values are never written back. The
 * buttons end the dialog with kAdvancedEditing or kCloseWindow, which exec returns.
 */
#include "maps/ui/ChartOptionsDialog.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>

#include "engine/ui/QtText.h"
#include "maps/ui/ChartEditorDialog.h"
#include "maps/ui/ChartRenderer.h"

namespace lexi {

namespace chartoptions_ui {

QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(lo, hi);
  return s;
}

// Only the first series' kind decides, both for enabling the bar controls and for applying them.
bool IsBarChart(const ChartModel& chart) {
  return !chart.series.empty() && chart.series.front().kind == SeriesKind::BarsVertical;
}

}  // namespace chartoptions_ui

TChartOptions::TChartOptions(ChartModel& chart, bool view3D, std::function<void()> changed, QWidget* parent)
    : QDialog(parent), chart_(chart), view3D_(view3D), changed_(std::move(changed)) {
  setObjectName("ChartOptions");
  setWindowTitle("Chart options");
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->addTab(BuildAxisPage(), "Left Axis");
  PageControl1->addTab(BuildLegendPage(), "Legend");
  PageControl1->addTab(BuildTitlesPage(), "Titles");
  PageControl1->addTab(Build3DPage(), "3D View");
  // Tab 3 is the "3D View" page; it is usable only when the window shows 3-D.
  PageControl1->setTabEnabled(3, view3D_);
  AdvancedBtn = new QPushButton("Advanced chart editing", this);
  AdvancedBtn->setObjectName("AdvancedBtn");
  CloseBtn = new QPushButton("Close window", this);
  CloseBtn->setObjectName("CloseBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(AdvancedBtn);
  buttons->addStretch(1);
  buttons->addWidget(CloseBtn);
  auto* column = new QVBoxLayout(this);
  column->addWidget(PageControl1, 1);
  column->addLayout(buttons);
  // done() with these codes, rather than accept or reject, lets the caller tell the two buttons
  // apart from exec's result.
  connect(AdvancedBtn, &QPushButton::clicked, this, [this] { done(kAdvancedEditing); });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { done(kCloseWindow); });
  // The 3-D controls are reloaded from the chart each time their tab is shown, not only at
  // construction.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
    if (page == 3) Load3D();
  });
  // Called after all four pages exist, because it fills controls on every page.
  Load();
}

QWidget* TChartOptions::BuildAxisPage() {
  auto* page = new QWidget(this);
  auto* limits = new QGroupBox("Limits", page);
  auto* form = new QFormLayout(limits);
  AxisMin = new QLineEdit(limits);
  AxisMin->setObjectName("AxisMin");
  AxisMax = new QLineEdit(limits);
  AxisMax->setObjectName("AxisMax");
  AxisIncrement = new QLineEdit(limits);
  AxisIncrement->setObjectName("AxisIncrement");
  form->addRow("&Minimum:", AxisMin);
  form->addRow("Ma&ximum:", AxisMax);
  form->addRow("In&crement:", AxisIncrement);
  auto* grid = new QGroupBox("Grid", page);
  auto* gridColumn = new QVBoxLayout(grid);
  HorizGrid = new QCheckBox("&Horizontal grid", grid);
  HorizGrid->setObjectName("HorizGrid");
  GridPen = new QComboBox(grid);
  GridPen->setObjectName("GridPen");
  for (const char* item : kGridPenItems) GridPen->addItem(item);
  gridColumn->addWidget(HorizGrid);
  gridColumn->addWidget(GridPen);
  auto* row = new QHBoxLayout(page);
  row->addWidget(limits);
  row->addWidget(grid);
  for (QLineEdit* box : {AxisMin, AxisMax, AxisIncrement})
    connect(box, &QLineEdit::textEdited, this, &TChartOptions::ApplyAll);
  connect(HorizGrid, &QCheckBox::toggled, this, &TChartOptions::ApplyAll);
  // Unlike textEdited, this also fires on setCurrentIndex in Load, where `loading_` stops it.
  connect(GridPen, &QComboBox::currentIndexChanged, this, &TChartOptions::ApplyAll);
  return page;
}

QWidget* TChartOptions::BuildLegendPage() {
  using namespace chartoptions_ui;
  auto* page = new QWidget(this);
  auto* box = new QGroupBox("Location:", page);
  auto* boxColumn = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  const char* names[4] = {"LegendRight", "LegendTop", "LegendLeft", "LegendBottom"};
  for (int i = 0; i < 4; ++i) {
    Location[i] = new QRadioButton(kLegendLocationItems[i], box);
    Location[i]->setObjectName(names[i]);
    // The button id is the location index. idClicked passes it to LocationClick, and Pages finds
    // it again through isChecked.
    group->addButton(Location[i], i);
    boxColumn->addWidget(Location[i]);
  }
  PositionLabel = new QLabel("From Top:", page);
  Position = Spin(page, "Position", 0, 100);
  PositionLabel->setBuddy(Position);
  auto* row = new QHBoxLayout(page);
  row->addWidget(box);
  row->addWidget(PositionLabel);
  row->addWidget(Position);
  row->addStretch(1);
  // idClicked fires only on the user's clicks, not on setChecked in Load.
  connect(group, &QButtonGroup::idClicked, this, &TChartOptions::LocationClick);
  connect(Position, &QSpinBox::valueChanged, this, &TChartOptions::ApplyAll);
  return page;
}

QWidget* TChartOptions::BuildTitlesPage() {
  auto* page = new QWidget(this);
  auto* choices = new QVBoxLayout;
  auto* group = new QButtonGroup(page);
  TitleStack = new QStackedWidget(page);
  TitleStack->setObjectName("TitleStack");
  const char* captions[4] = {"&Top", "&Bottom", "&Left", "&Right"};
  const char* names[4] = {"TitleTop", "TitleBottom", "TitleLeft", "TitleRight"};
  for (int i = 0; i < 4; ++i) {
    TitleChoice[i] = new QRadioButton(captions[i], page);
    TitleChoice[i]->setObjectName(QString(names[i]) + "Btn");
    // The button id equals the page index in TitleStack, so idClicked shows the matching title
    // box.
    group->addButton(TitleChoice[i], i);
    choices->addWidget(TitleChoice[i]);
    auto* holder = new QWidget(TitleStack);
    auto* column = new QVBoxLayout(holder);
    TitleBox[i] = new QPlainTextEdit(holder);
    TitleBox[i]->setObjectName(names[i]);
    FontButton[i] = new QPushButton("Font...", holder);
    FontButton[i]->setObjectName(QString(names[i]) + "Font");
    column->addWidget(TitleBox[i], 1);
    column->addWidget(FontButton[i], 0, Qt::AlignLeft);
    TitleStack->addWidget(holder);
    // textChanged also fires on setPlainText, so Load depends on `loading_` here.
    connect(TitleBox[i], &QPlainTextEdit::textChanged, this, &TChartOptions::ApplyAll);
    connect(FontButton[i], &QPushButton::clicked, this, [this, i] { ChooseFont(i); });
  }
  // "Top" starts checked, matching the stack's first page, which is the one shown first.
  TitleChoice[0]->setChecked(true);
  choices->addStretch(1);
  auto* row = new QHBoxLayout(page);
  row->addLayout(choices);
  row->addWidget(TitleStack, 1);
  connect(group, &QButtonGroup::idClicked, TitleStack, &QStackedWidget::setCurrentIndex);
  return page;
}

QWidget* TChartOptions::Build3DPage() {
  using namespace chartoptions_ui;
  Page3D = new QWidget(this);
  auto* form = new QFormLayout(Page3D);
  // setValue clamps a chart value outside these ranges. The clamped value is written back at the
  // next Apply3D.
  Zoom = Spin(Page3D, "Zoom", 1, 100);
  Percent3D = Spin(Page3D, "Percent3D", 1, 100);
  Orthogonal = new QCheckBox("Orthogonal", Page3D);
  Orthogonal->setObjectName("Orthogonal");
  Perspective = Spin(Page3D, "Perspective", 0, 100);
  PerspectiveLabel = new QLabel("Perspective:", Page3D);
  BarWidth = Spin(Page3D, "BarWidth", 1, 100);
  BarDepth = Spin(Page3D, "BarDepth", 1, 100);
  BarShadow = new QCheckBox("Bar shadow", Page3D);
  BarShadow->setObjectName("BarShadow");
  form->addRow("Zoom:", Zoom);
  form->addRow("3D Percent:", Percent3D);
  form->addRow(Orthogonal);
  form->addRow(PerspectiveLabel, Perspective);
  form->addRow("Bar width:", BarWidth);
  form->addRow("Bar depth:", BarDepth);
  form->addRow(BarShadow);
  for (QSpinBox* s : {Zoom, Percent3D, Perspective, BarWidth, BarDepth})
    connect(s, &QSpinBox::valueChanged, this, &TChartOptions::Apply3D);
  connect(Orthogonal, &QCheckBox::toggled, this, &TChartOptions::Apply3D);
  connect(BarShadow, &QCheckBox::toggled, this, &TChartOptions::Apply3D);
  return Page3D;
}

void TChartOptions::Load() {
  using namespace chartoptions_ui;
  // Every setter below may emit a signal; with the flag set, ApplyAll and Apply3D return at once.
  loading_ = true;
  const ChartOptionsPages p = LoadChartOptions(chart_);
  const std::vector<std::string>* titles[4] = {&p.topTitle, &p.bottomTitle, &p.leftTitle, &p.rightTitle};
  for (int i = 0; i < 4; ++i) TitleBox[i]->setPlainText(TitleLinesText(*titles[i]));
  // `p.location` indexes the buttons directly, so it must lie in 0..3.
  Location[p.location]->setChecked(true);
  // Only the caption follows the rule here; the position comes from the chart, not from the rule's
  // default.
  PositionLabel->setText(LegendLocationChosen(p.location).caption.c_str());
  Position->setValue(p.position);
  AxisMin->setText(ToQString(p.minimum));
  AxisMax->setText(ToQString(p.maximum));
  AxisIncrement->setText(ToQString(p.increment));
  HorizGrid->setChecked(p.horizontalGrid);
  GridPen->setCurrentIndex(p.gridPen);
  loading_ = false;
}

void TChartOptions::Load3D() {
  using namespace chartoptions_ui;
  loading_ = true;
  Zoom->setValue(chart_.view.zoom);
  Perspective->setValue(chart_.view.perspective);
  Percent3D->setValue(chart_.view.percent);
  Orthogonal->setChecked(chart_.view.orthogonal);
  // Perspective has no meaning in an orthogonal view, so it is hidden.
  PerspectiveLabel->setVisible(!chart_.view.orthogonal);
  Perspective->setVisible(!chart_.view.orthogonal);
  const bool bars = IsBarChart(chart_);
  // In a chart without bars the bar controls are disabled and keep whatever values they last had.
  for (QWidget* w : std::initializer_list<QWidget*>{BarWidth, BarDepth, BarShadow}) w->setEnabled(bars);
  if (bars) {
    // Read from the first series only, because Apply3D writes the same values to every series.
    const ChartBars& b = chart_.series.front().bars;
    BarShadow->setChecked(b.shadow);
    BarWidth->setValue(b.widthPercent);
    BarDepth->setValue(b.depthPercent);
  }
  loading_ = false;
}

ChartOptionsPages TChartOptions::Pages() const {
  using namespace chartoptions_ui;
  ChartOptionsPages p;
  p.topTitle = TitleLinesOf(TitleBox[0]->toPlainText());
  p.bottomTitle = TitleLinesOf(TitleBox[1]->toPlainText());
  p.leftTitle = TitleLinesOf(TitleBox[2]->toPlainText());
  p.rightTitle = TitleLinesOf(TitleBox[3]->toPlainText());
  // With no button checked, `p.location` keeps its default.
  for (int i = 0; i < 4; ++i)
    if (Location[i]->isChecked()) p.location = i;
  p.position = Position->value();
  p.minimum = FromQString(AxisMin->text());
  p.maximum = FromQString(AxisMax->text());
  p.increment = FromQString(AxisIncrement->text());
  p.horizontalGrid = HorizGrid->isChecked();
  p.gridPen = GridPen->currentIndex();
  return p;
}

void TChartOptions::ApplyAll() {
  if (loading_) return;
  // All pages are applied together, even when only one control changed.
  ApplyChartOptions(Pages(), chart_);
  if (changed_) changed_();
}

void TChartOptions::LocationClick(int location) {
  const LegendLocationRule rule = LegendLocationChosen(location);
  // The chosen location sets both the caption and a new default position.
  PositionLabel->setText(ToQString(rule.caption));
  {
    // The blocker keeps Position's valueChanged from applying with the half-set state; the single
    // ApplyAll below applies the caption and position together.
    const QSignalBlocker block(Position);
    Position->setValue(rule.position);
  }
  ApplyAll();
}

void TChartOptions::Apply3D() {
  if (loading_) return;
  chart_.view.zoom = Zoom->value();
  chart_.view.percent = Percent3D->value();
  chart_.view.orthogonal = Orthogonal->isChecked();
  PerspectiveLabel->setVisible(!chart_.view.orthogonal);
  Perspective->setVisible(!chart_.view.orthogonal);
  // The perspective is stored even while it is hidden.
  chart_.view.perspective = Perspective->value();
  if (chartoptions_ui::IsBarChart(chart_))
    for (ChartSeries& s : chart_.series) s.bars = {BarWidth->value(), BarDepth->value(), BarShadow->isChecked()};
  if (changed_) changed_();
}

void TChartOptions::ChooseFont(int title) {
  // The order Top, Bottom, Left, Right matches TitleBox and FontButton. "Top" is the chart's own
  // title; the others are the axes' titles.
  FontSpec* fonts[4] = {&chart_.title.font, &chart_.bottom.titleFont, &chart_.left.titleFont, &chart_.right.titleFont};
  FontSpec& font = *fonts[title];
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, ToQFont(font), this, "Font");
  if (!ok) return;
  // The colour is kept from the old font. A font with no recorded resolution is stored at 96, from
  // which FromQFont computes the height.
  font = FromQFont(chosen, font.color, font.pixelsPerInch > 0 ? font.pixelsPerInch : 96);
  if (changed_) changed_();
}

}  // namespace lexi
