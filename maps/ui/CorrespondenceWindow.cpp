/*
 * Runs a correspondence analysis of a keyword-by-group count table once, on the dialog's first
 * showing. It shows the result on three tabs: a 2-D map, a 3-D map that appears only when three
 * axes exist, and the text report. Button1Click stores the result in result_ and points data_ at
 * it. Redraw2D and Redraw3D turn data_ and the current control states into chart series, and
 * Redraw2D also returns the bounds that Rescale2D later applies. Copy, save and print all go
 * through ChartOnWhite, and Timer1, sway_ and random_ are shared by the rotation controls and
 * AnimationTick.
 */
#include "maps/ui/CorrespondenceWindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include "engine/ui/ColumnFont.h"
#include "engine/ui/PictureSaving.h"
#include "engine/ui/PlatformPalette.h"
#include "engine/ui/Printing.h"
#include "engine/ui/QtText.h"
#include "maps/ChartFile.h"
#include "maps/ui/ChartEditorDialog.h"
#include "maps/ui/ChartView.h"

namespace lexi {

namespace correspondencewindow_impl {

QPushButton* Button(QWidget* parent, const QString& text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

// Builds a vertical slider from -100 to 200 that starts at 100. Its value is handed to the redraw
// functions with the other group settings. The inverted appearance flips which end of the track
// holds the minimum.
QSlider* GroupTrackBar(QWidget* parent, const char* name) {
  auto* s = new QSlider(Qt::Vertical, parent);
  s->setObjectName(name);
  s->setRange(-100, 200);
  s->setValue(100);
  s->setInvertedAppearance(true);
  return s;
}

// The red guides of the 2-D map: with one axis the diagonal and a short
// cross stroke through the origin, otherwise the lines x = 0 and y = 0.
void DrawGuides(QPainter& p, const ChartFrame& f, bool oneAxis) {
  p.setPen(QPen(Qt::red, 1));
  const QRectF& r = f.plot;
  if (oneAxis) {
    p.drawLine(r.topRight(), r.bottomLeft());
    const QPointF o = f.Map(0, 0);
    // Worked example: for a plot 300 wide and 240 high, dx = 10 and dy = 8. The stroke then runs
    // from 10 left of and 8 above the mapped origin to 10 right of and 8 below it.
    const double dx = r.width() / 30, dy = r.height() / 30;
    p.drawLine(QPointF(o.x() - dx, o.y() - dy), QPointF(o.x() + dx, o.y() + dy));
  } else {
    const QPointF o = f.Map(0, 0);
    p.drawLine(QPointF(o.x(), r.top()), QPointF(o.x(), r.bottom()));
    p.drawLine(QPointF(r.left(), o.y()), QPointF(r.right(), o.y()));
  }
}

}  // namespace correspondencewindow_impl

TPcoDLG::TPcoDLG(CorrespondenceInput input, UiServices& ui, const TFileDialog& saveChartDialog1, QWidget* parent)
    : QDialog(parent),
      input_(std::move(input)),
      ui_(ui),
      saveChartDialog1_(saveChartDialog1),
      random_(ui.RandomSeed()) {
  setObjectName("PcoDLG");
  setWindowTitle("Correspondence Analysis");
  resize(760, 560);
  data_.keywordLabels = input_.keywordLabels;
  data_.groupLabels = input_.groupLabels;
  // Made before the pages: the 3-D page's animation button runs it.
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TPcoDLG::AnimationTick);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  // The tab order matters, because Button1Click shows or hides index 1 as the 3-D page.
  PageControl1->addTab(Build2DPage(), "2D Map ");
  PageControl1->addTab(Build3DPage(), "&3D Map");
  PageControl1->addTab(BuildStatsPage(), "&Statistics");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
}

TPcoDLG::~TPcoDLG() = default;

QToolButton* TPcoDLG::CopyButton(QWidget* parent, ChartView* view) {
  auto* b = new QToolButton(parent);
  b->setText("Copy to clipboard");
  // The object name is chosen by comparing with Chart2D, so this must run after Build2DPage has
  // set Chart2D. For the 3-D call the comparison fails and the name is Copy3D.
  b->setObjectName(view == Chart2D ? "Copy2D" : "Copy3D");
  // Instant popup opens the menu on any click. Both actions copy the white-background picture of
  // the view this button was made for.
  b->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(b);
  menu->addAction("Copy as bitmap", this, [this, view] { CopyAsBitmap(ChartOnWhite(*view)); });
  menu->addAction("Copy as Metafile", this, [this, view] { CopyAsMetafile(ChartOnWhite(*view)); });
  b->setMenu(menu);
  return b;
}

QWidget* TPcoDLG::Build2DPage() {
  using namespace correspondencewindow_impl;
  Page2D = new QWidget(this);
  Chart2D = new ChartView(Page2D);
  Chart2D->setObjectName("Chart2D");
  Chart2D->Chart() = CorrespondenceChart2D();
  // Painting can happen before the analysis has run, so the callback checks result_ for null.
  // Guides are drawn only for a successful result with at least one axis.
  Chart2D->SetBeforeSeries([this](QPainter& p, const ChartFrame& f) {
    if (result_ && result_->ok && result_->axes > 0) DrawGuides(p, f, result_->axes == 1);
  });
  PlotLabel = new QLabel("Plot:", Page2D);
  WhichAxis = new QComboBox(Page2D);
  WhichAxis->setObjectName("WhichAxis");
  for (const char* item : kPlotAxisItems) WhichAxis->addItem(item);
  PlotLabel->setBuddy(WhichAxis);
  Cat2D = new QCheckBox("Keywords", Page2D);
  Cat2D->setObjectName("Cat2D");
  Cat2D->setChecked(true);
  Group2D = new QCheckBox("Groups", Page2D);
  Group2D->setObjectName("Group2D");
  Group2D->setChecked(true);
  GroupMult = GroupTrackBar(Page2D, "GroupMult");
  Zoom2D = ChartToggle(Page2D, "Zoom In", "Zoom2D", false);
  ZoomReset2D = Button(Page2D, "Zoom Reset", "ZoomReset2D");
  Copy2D = CopyButton(Page2D, Chart2D);
  Save2D = Button(Page2D, "Save", "Save2D");
  Edit2D = Button(Page2D, "Edit chart", "Edit2D");
  Print2D = Button(Page2D, "Print", "Print2D");
  auto* close = Button(Page2D, "Close", "Close2D");

  auto* side = new QVBoxLayout;
  side->addWidget(PlotLabel);
  side->addWidget(WhichAxis);
  side->addWidget(Cat2D);
  side->addWidget(Group2D);
  side->addWidget(GroupMult, 1, Qt::AlignHCenter);
  for (QWidget* w : std::initializer_list<QWidget*>{Zoom2D, ZoomReset2D, Copy2D, Save2D, Edit2D, Print2D, close})
    side->addWidget(w);
  auto* row = new QHBoxLayout(Page2D);
  row->addWidget(Chart2D, 1);
  row->addLayout(side);

  // Redraw2D must come before Rescale2D, because it recomputes bounds_, which Rescale2D then
  // applies to the chart.
  connect(WhichAxis, &QComboBox::currentIndexChanged, this, [this] {
    Redraw2D();
    Rescale2D();
  });
  connect(Cat2D, &QCheckBox::toggled, this, &TPcoDLG::Redraw2D);
  // The group slider is visible only while group points are shown.
  connect(Group2D, &QCheckBox::toggled, this, [this](bool on) {
    GroupMult->setVisible(on);
    Redraw2D();
  });
  connect(GroupMult, &QSlider::valueChanged, this, &TPcoDLG::Redraw2D);
  connect(Zoom2D, &QToolButton::toggled, this,
          [this](bool on) { Chart2D->SetMode(on ? ChartView::Mode::Zoom : ChartView::Mode::None); });
  // After the zoom is undone, the bounds from the last Redraw2D are applied again.
  connect(ZoomReset2D, &QPushButton::clicked, this, [this] {
    Chart2D->UndoZoom();
    Rescale2D();
  });
  connect(Save2D, &QPushButton::clicked, this, [this] { SaveChart(*Chart2D); });
  connect(Print2D, &QPushButton::clicked, this, [this] { PrintChart(*Chart2D); });
  connect(Edit2D, &QPushButton::clicked, this, [this] { EditChart(*Chart2D); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  return Page2D;
}

QWidget* TPcoDLG::Build3DPage() {
  using namespace correspondencewindow_impl;
  Page3D = new QWidget(this);
  Chart3D = new ChartView(Page3D);
  Chart3D->setObjectName("Chart3D");
  Chart3D->Chart() = CorrespondenceChart3D();
  Cat3D = new QCheckBox("Keywords", Page3D);
  Cat3D->setObjectName("Cat3D");
  Cat3D->setChecked(true);
  Group3D = new QCheckBox("Groups", Page3D);
  Group3D->setObjectName("Group3D");
  Group3D->setChecked(true);
  GroupMult3D = GroupTrackBar(Page3D, "GroupMult3D");
  Zoom3D = ChartToggle(Page3D, "Zoom In", "Zoom3D", false);
  Rotate3D = ChartToggle(Page3D, "Rotate", "Rotate3D", true);
  Walls3D = ChartToggle(Page3D, "Show walls", "Walls3D", true);
  Animate3D = ChartToggle(Page3D, "Animated rotation", "Animate3D", false);
  ZoomReset3D = Button(Page3D, "Zoom Reset", "ZoomReset3D");
  BaseLine3D = ChartToggle(Page3D, "Show base line", "BaseLine3D", false);
  Copy3D = CopyButton(Page3D, Chart3D);
  Save3D = Button(Page3D, "Save", "Save3D");
  Edit3D = Button(Page3D, "Edit chart", "Edit3D");
  Print3D = Button(Page3D, "Print", "Print3D");
  auto* close = Button(Page3D, "Close", "Close3D");
  // The Rotate and Show walls toggles start checked, and the connects further down come too late
  // to hear that state. So the chart's rotate mode and walls are set here to match them.
  Chart3D->SetMode(ChartView::Mode::Rotate);
  ShowWalls(true);

  auto* side = new QVBoxLayout;
  side->addWidget(Cat3D);
  side->addWidget(Group3D);
  side->addWidget(GroupMult3D, 1, Qt::AlignHCenter);
  for (QWidget* w : std::initializer_list<QWidget*>{Zoom3D, Rotate3D, Walls3D, Animate3D, ZoomReset3D, BaseLine3D,
                                                    Copy3D, Save3D, Edit3D, Print3D, close})
    side->addWidget(w);
  auto* row = new QHBoxLayout(Page3D);
  row->addWidget(Chart3D, 1);
  row->addLayout(side);

  connect(Cat3D, &QCheckBox::toggled, this, &TPcoDLG::Redraw3D);
  connect(Group3D, &QCheckBox::toggled, this, &TPcoDLG::Redraw3D);
  connect(GroupMult3D, &QSlider::valueChanged, this, &TPcoDLG::Redraw3D);
  connect(BaseLine3D, &QToolButton::toggled, this, &TPcoDLG::Redraw3D);
  // Timer1, sway_ and random_ are handed over here and are also used by AnimationTick.
  ConnectRotationControls(Chart3D, Zoom3D, Rotate3D, Animate3D, Timer1, sway_, random_);
  connect(Walls3D, &QToolButton::toggled, this, &TPcoDLG::ShowWalls);
  connect(ZoomReset3D, &QPushButton::clicked, this, &TPcoDLG::ZoomReset3DClick);
  connect(Save3D, &QPushButton::clicked, this, [this] { SaveChart(*Chart3D); });
  connect(Print3D, &QPushButton::clicked, this, [this] { PrintChart(*Chart3D); });
  connect(Edit3D, &QPushButton::clicked, this, [this] { EditChart(*Chart3D); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  return Page3D;
}

QWidget* TPcoDLG::BuildStatsPage() {
  using namespace correspondencewindow_impl;
  PageStats = new QWidget(this);
  Memo1 = new QPlainTextEdit(PageStats);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  // No wrapping keeps each report line on a single row. PrintStatistics prints with this same
  // font.
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setFont(ColumnFont("Courier New", 10));
  PrintStats = Button(PageStats, "Print", "PrintStats");
  auto* close = Button(PageStats, "Close", "CloseStats");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(PrintStats);
  buttons->addWidget(close);
  auto* column = new QVBoxLayout(PageStats);
  column->addWidget(Memo1, 1);
  column->addLayout(buttons);
  connect(PrintStats, &QPushButton::clicked, this, &TPcoDLG::PrintStatistics);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  return PageStats;
}

void TPcoDLG::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The analysis runs only on the first showing; later showings keep the existing result.
  if (activated_) return;
  activated_ = true;
  PageControl1->setCurrentIndex(0);
  Button1Click();
  // Both sliders are set to 100, the value they were created with. Any other value would emit
  // valueChanged and redraw its map.
  GroupMult->setValue(100);
  GroupMult3D->setValue(100);
}

void TPcoDLG::Button1Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Memo1->clear();
  const int keywords = input_.counts.Rows(), groups = input_.counts.Cols();
  // The number of axes is one less than the smaller dimension, capped at 3 and never negative. For
  // example, 10 keywords by 6 groups gives min(5, 9, 3) = 3, so the 3-D tab and the axis chooser
  // appear. 5 keywords by 3 groups gives 2, and both stay hidden; a single group gives 0.
  const int axes = std::max(0, std::min({groups - 1, keywords - 1, 3}));
  PageControl1->setTabVisible(1, axes == 3);
  result_ = std::make_unique<CorrespondenceResult>(
      ComputeCorrespondence(input_.counts, input_.keywordLabels, input_.groupLabels, ui_));
  // data_ holds a raw pointer into result_, so it is updated right after result_ is replaced. The
  // redraws below read it.
  data_.result = result_.get();
  // The report as far as it was written, also after a failure.
  QStringList lines;
  for (const std::string& line : result_->report) lines << ToQString(line);
  Memo1->setPlainText(lines.join('\n'));
  PlotLabel->setVisible(axes == 3);
  WhichAxis->setVisible(axes == 3);
  {
    // Blocking signals stops the reset to the first axis choice from running Redraw2D and
    // Rescale2D through the combo box handler. Both run once below instead.
    const QSignalBlocker block(WhichAxis);
    WhichAxis->setCurrentIndex(0);
  }
  Redraw2D();
  Redraw3D();
  Rescale2D();
  // Moving the cursor to the start makes the report show from its top.
  Memo1->moveCursor(QTextCursor::Start);
  QApplication::restoreOverrideCursor();
}

void TPcoDLG::Redraw2D() {
  // The combo index, both check boxes and the slider value decide what is drawn. The returned
  // bounds are kept for Rescale2D.
  bounds_ = lexi::Redraw2D(Chart2D->Chart(), data_,
                           {WhichAxis->currentIndex(), Cat2D->isChecked(), Group2D->isChecked(), GroupMult->value()});
  Chart2D->update();
}

void TPcoDLG::Rescale2D() {
  lexi::Rescale2D(Chart2D->Chart(), bounds_);
  Chart2D->update();
}

void TPcoDLG::Redraw3D() {
  lexi::Redraw3D(Chart3D->Chart(), data_,
                 {Cat3D->isChecked(), Group3D->isChecked(), GroupMult3D->value(), BaseLine3D->isChecked()});
  Chart3D->update();
}

void TPcoDLG::AnimationTick() {
  // The timer keeps ticking, but no step is taken while the user drags the chart or another tab is
  // shown. sway_ is therefore left where it stopped.
  if (Chart3D->Dragging() || PageControl1->currentWidget() != Page3D) return;
  sway_.Tick(random_);
  Chart3D->Chart().view.rotation = sway_.Rotation();
  Chart3D->Chart().view.elevation = sway_.Elevation();
  Chart3D->update();
}

void TPcoDLG::ShowWalls(bool on) {
  ChartModel& c = Chart3D->Chart();
  c.walls.visible = on;
  c.walls.backWallPen = on;
  c.walls.clip = on;
  // With walls the chart takes the system button-face colour; without them the background is
  // white.
  c.background = on ? SystemColorValue(SystemColor::ButtonFace) : kWhite;
  Chart3D->update();
}

void TPcoDLG::ZoomReset3DClick() {
  // Every series' marker depth is reset to 3 before the zoom is undone.
  for (ChartSeries& s : Chart3D->Chart().series) s.marker.depth = 3;
  Chart3D->UndoZoom();
  Chart3D->update();
}

QtPicture TPcoDLG::ChartOnWhite(const ChartView& view) const {
  // The picture paints a copy of the chart, so the screen keeps its colour.
  ChartModel white = view.Chart();
  white.background = kWhite;
  const ChartView* source = &view;
  // Guides belong only to the 2-D chart and use the same result test as the on-screen callback.
  // oneAxis is captured by value, so the picture does not read result_ later.
  const bool guides = source == Chart2D;
  BeforeSeries before;
  if (guides && result_ && result_->ok && result_->axes > 0) {
    const bool oneAxis = result_->axes == 1;
    before = [oneAxis](QPainter& p, const ChartFrame& f) { correspondencewindow_impl::DrawGuides(p, f, oneAxis); };
  }
  // The picture takes the on-screen widget's size.
  return ChartPicture(white, view.size(), before);
}

void TPcoDLG::SaveChart(const ChartView& view) {
  // The chart model is copied now, so the file written by the callback holds the chart as it was
  // when Save was pressed.
  const ChartModel chart = view.Chart();
  SaveChartToDisk(ui_, saveChartDialog1_, ChartOnWhite(view),
                  [chart](const std::filesystem::path& path) { WriteChartFile(path, chart); });
}

void TPcoDLG::PrintChart(const ChartView& view) { PrintPreview(ui_, ChartOnWhite(view), this); }

void TPcoDLG::EditChart(ChartView& view) {
  // The editor works on the view's chart model by reference, so only a repaint is needed
  // afterwards.
  lexi::EditChart(view.Chart(), "Edit chart", this);
  view.update();
}

void TPcoDLG::PrintStatistics() {
  const auto target = ui_.ChoosePrinter(PrintChoice{});
  // Choosing no printer returns at once. A target without a printer object still calls Finish,
  // with false.
  if (!target) return;
  PrintOutput out(*target);
  QPrinter* printer = out.Printer();
  if (!printer) {
    out.Finish(ui_, false);
    return;
  }
  QPainter painter;
  bool painted = painter.begin(printer);
  if (painted) {
    // The font is rebuilt for the printer's resolution so the text keeps its size on paper.
    painter.setFont(QFont(Memo1->font(), printer));
    const QFontMetricsF m(painter.font(), printer);
    const QRectF r = printer->pageRect(QPrinter::DevicePixel);
    // The printable rect is moved to origin 0,0, because the painter's coordinates start at the
    // printable area.
    const QRectF page(0, 0, r.width(), r.height());
    double y = page.top();
    const QStringList lines = Memo1->toPlainText().split('\n');
    for (const QString& line : lines) {
      // A new page starts when the next line would pass the bottom. For example, a page 1000
      // pixels high with 20-pixel lines takes lines at y = 0 through 980, which is 50 per page.
      if (y + m.height() > page.bottom()) {
        printer->newPage();
        y = page.top();
      }
      // Each line is drawn on its baseline, one ascent below the line's top, and indented by five
      // spaces.
      painter.drawText(QPointF(page.left(), y + m.ascent()), QStringLiteral("     ") + line);
      y += m.height();
    }
    // end() reports whether the job finished, and that result goes to Finish.
    painted = painter.end();
  }
  out.Finish(ui_, painted);
}

}  // namespace lexi
