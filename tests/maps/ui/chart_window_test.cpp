// The chart window offscreen on a row chart: its controls, the line and
// 3-D views with a drag that turns the chart, the exchange of series and
// groups, the search behind a bar, "Open chart" on a damaged file, the
// printout, the copy, and the options dialog with the chart editor behind
// it. Screenshots of the bar, line and 3-D views go to the build folder.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QCheckBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/ui/PlatformPalette.h"
#include "maps/ChartFile.h"
#include "maps/ui/ChartEditorDialog.h"
#include "maps/ui/ChartOptionsDialog.h"
#include "tests/mainwin/ui/Screenshots.h"
#include "maps/ui/ChartRenderer.h"
#include "maps/ui/ChartView.h"
#include "maps/ui/ChartWindow.h"
#include "tests/maps/ui/ChartPaintChecks.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"
#include "tests/support/ModalWindow.h"

namespace lexi {
namespace chart_window_test {

namespace fs = std::filesystem;

const std::vector<std::vector<std::string>> kGrid = {
    {"", "Men", "Women", "Young", "Old"},
    {"anger", "10.0%", "30.0%", "2.5%", "40.0%"},
    {"joy", "1.0%", "20.0%", "3.0%", ""},
    {"fear", "5.0%", "5.0%", "5.0%", "5.0%"},
};

ChartModel RowChart(std::vector<int> rows) {
  RowChartSource s;
  s.displayText = "Row percent";
  s.crossWithText = "SEX";
  s.gridColumns = 5;
  s.rows = std::move(rows);
  s.cell = [](int r, int c) { return kGrid[static_cast<size_t>(r)][static_cast<size_t>(c)]; };
  return BuildRowChart(s);
}

struct Opened {
  test::ScriptedUiServices ui;
  TDM dm{ui};
  std::vector<ChartSearch> searches;
  std::unique_ptr<TGraphDlg> window;

  explicit Opened(ChartModel chart, bool withSearch = true) {
    ChartSearchRequest search;
    if (withSearch) search = [this](const ChartSearch& s) { searches.push_back(s); };
    window = std::make_unique<TGraphDlg>(std::move(chart), ui, dm.SaveChartDialog1, search);
    window->resize(820, 560);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
};

void Screenshot(QWidget& w, const std::string& name) {
  fs::create_directories(LEXI_SCREENSHOT_DIR);
  w.grab().save(QString::fromStdString(std::string(LEXI_SCREENSHOT_DIR) + "/" + name));
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST(ChartWindow, ControlsViewsAndTheDragThatTurnsTheChart) {
  Opened o(RowChart({1, 2, 3}));
  TGraphDlg& w = *o.window;
  EXPECT_EQ(w.windowTitle(), "Chart");
  const std::pair<QAbstractButton*, const char*> captions[] = {
      {w.BarBtn, "Barchart"},         {w.LineBtn, "Line chart"},        {w.EditBtn, "Edit chart"},
      {w.CopyBtn, "Copy to clipboard"}, {w.OpenBtn, "Open chart"},      {w.SaveBtn, "Save chart"},
      {w.ExchangeBtn, "Exchange variables"}, {w.View3DBtn, "3D View"}, {w.CloseBtn, "Close"},
      {w.PrintBtn, "Print chart"}};
  for (const auto& [button, caption] : captions) EXPECT_EQ(button->text(), caption);
  EXPECT_TRUE(w.BarBtn->isChecked());
  EXPECT_TRUE(w.ExchangeBtn->isEnabled());
  EXPECT_EQ(w.Chart().legend.alignment, LegendAlignment::Bottom);
  EXPECT_EQ(w.Chart().background, SystemColorValue(SystemColor::ButtonFace));
  Screenshot(w, "chart_window_bar.png");
  QTest::keyClick(&w, Qt::Key_F1);
  EXPECT_TRUE(o.ui.Saw("help: 40"));

  w.LineBtn->click();
  for (const ChartSeries& s : w.Chart().series) {
    EXPECT_EQ(s.kind, SeriesKind::CategoryLines);
    EXPECT_TRUE(s.marker.visible);
  }
  EXPECT_DOUBLE_EQ(w.Chart().bottom.minimum, -0.075);
  Screenshot(w, "chart_window_line.png");

  w.BarBtn->click();
  w.View3DBtn->click();
  ASSERT_TRUE(w.Chart().view.on);
  ASSERT_EQ(w.BarChart->CurrentMode(), ChartView::Mode::Rotate);
  const int rotation0 = w.Chart().view.rotation, elevation0 = w.Chart().view.elevation;
  ChartView* view = w.BarChart;
  SendMouse(view, QEvent::MouseButtonPress, QPoint(100, 200), Qt::LeftButton);
  SendMouse(view, QEvent::MouseMove, QPoint(160, 170), Qt::LeftButton);
  SendMouse(view, QEvent::MouseButtonRelease, QPoint(160, 170), Qt::NoButton);
  EXPECT_EQ(w.Chart().view.rotation, rotation0 + std::lround(60.0 / view->width() * 100));
  EXPECT_EQ(w.Chart().view.elevation, elevation0 + std::lround(30.0 / view->height() * 100));
  EXPECT_NE(w.Chart().view.rotation, rotation0);
  Screenshot(w, "chart_window_3d.png");
  // The 3-D picture differs from the 2-D one: the bars stand in rows.
  const QImage threeD = RenderPicture(w.ChartOnWhite());
  w.View3DBtn->click();
  EXPECT_FALSE(w.Chart().view.on);
  EXPECT_NE(RenderPicture(w.ChartOnWhite()), threeD);
}

TEST(ChartWindow, ExchangeVariablesAndASingleSeries) {
  Opened one(RowChart({2}));
  EXPECT_FALSE(one.window->ExchangeBtn->isEnabled());

  Opened o(RowChart({1, 2, 3}));
  TGraphDlg& w = *o.window;
  w.LineBtn->click();
  w.ExchangeBtn->click();
  ASSERT_EQ(w.Chart().series.size(), 4u);
  EXPECT_EQ(w.Chart().series[1].title, "Women");
  EXPECT_EQ(w.Chart().series[1].points[0].label, "anger");
  EXPECT_DOUBLE_EQ(w.Chart().series[1].points[0].y, 30);
  // Still a line chart after the exchange.
  for (const ChartSeries& s : w.Chart().series) EXPECT_EQ(s.kind, SeriesKind::CategoryLines);
  EXPECT_EQ(w.Chart().bottom.titleLines, std::vector<std::string>{"Categories"});
}

TEST(ChartWindow, ClickingABarOffersTheSearchBehindIt) {
  Opened o(RowChart({1, 2}));
  TGraphDlg& w = *o.window;
  // The middle of anger's bar at "Women": two series share 80 % of the place.
  const ChartFrame f = FrameOf(w.Chart(), QSizeF(w.BarChart->size()));
  const QPoint at = f.Map(1 - 0.4 + 0.2, 15).toPoint();
  SendMouse(w.BarChart, QEvent::MouseButtonPress, at, Qt::LeftButton);
  SendMouse(w.BarChart, QEvent::MouseButtonRelease, at, Qt::NoButton);
  EXPECT_EQ(w.SearchItem->text(), "Search anger in Women...");
  EXPECT_TRUE(w.PopupMenu1->isVisible());
  EXPECT_EQ(w.PopupMenu1->pos(), w.BarChart->mapToGlobal(at - QPoint(15, 15)));
  w.PopupMenu1->hide();
  w.SearchItem->trigger();
  ASSERT_EQ(o.searches.size(), 1u);
  EXPECT_EQ(o.searches[0].keyword, "anger");
  EXPECT_EQ(o.searches[0].group, "Women");
  // Outside every bar nothing is offered.
  const QPoint empty = f.Map(3.45, f.ranges.y.maximum * 0.9).toPoint();
  w.SearchItem->setText("unchanged");
  SendMouse(w.BarChart, QEvent::MouseButtonPress, empty, Qt::LeftButton);
  SendMouse(w.BarChart, QEvent::MouseButtonRelease, empty, Qt::NoButton);
  EXPECT_EQ(w.SearchItem->text(), "unchanged");

  Opened unwired(RowChart({1}), false);
  EXPECT_FALSE(unwired.window->SearchItem->isEnabled());
}

TEST(ChartWindow, OpenPrintCopyAndSave) {
  Opened o(RowChart({1, 2}));
  TGraphDlg& w = *o.window;
  const test::TestFolders dirs;
  const ChartModel before = w.Chart();
  // A damaged file: an error naming its line, and the chart stays.
  const fs::path damaged = dirs.root() / "damaged.QVX";
  std::ofstream(damaged, std::ios::binary) << "[Chart]\r\nVersion=2\r\nSeries=1\r\n[Series1]\r\nMarkerStyle=42\r\n";
  o.ui.Queue(damaged);
  w.OpenBtn->click();
  EXPECT_TRUE(o.ui.Saw("Chart file, line 5: \"MarkerStyle\" must be a whole number from 0 to 8"));
  EXPECT_TRUE(w.Chart() == before);

  // A line chart in 3-D read back: the buttons follow it.
  ChartModel lines = RowChart({1, 2, 3});
  ApplyLineView(lines, true);
  const fs::path good = dirs.root() / "lines.QVX";
  WriteChartFile(good, lines);
  o.ui.Queue(good);
  w.OpenBtn->click();
  EXPECT_TRUE(w.Chart() == lines);
  EXPECT_TRUE(w.LineBtn->isChecked());
  EXPECT_TRUE(w.View3DBtn->isChecked());
  EXPECT_EQ(w.BarChart->CurrentMode(), ChartView::Mode::Rotate);

  // "Print chart": the preview route, one page.
  PrintTarget pdf;
  pdf.pdfFile = dirs.root() / "chart.pdf";
  o.ui.Queue(pdf);
  w.PrintBtn->click();
  ASSERT_TRUE(fs::exists(pdf.pdfFile));
  const std::string info = test::RunCommand("pdfinfo '" + pdf.pdfFile.string() + "'");
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;

  // Copies are on white; the screen keeps its colour.
  QGuiApplication::clipboard()->clear();
  w.CopyBtn->menu()->actions().at(0)->trigger();
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), w.BarChart->size());
  EXPECT_EQ(copied.pixelColor(2, 2), QColor(Qt::white));
  EXPECT_EQ(w.Chart().background, lines.background);

  // "Save chart" with the chart file entry.
  o.ui.Queue(test::SavedAs{dirs.root() / "saved", 1});
  w.SaveBtn->click();
  EXPECT_TRUE(ReadChartFile(dirs.root() / "saved.QVX") == w.Chart());
}

TEST(ChartWindow, OptionsApplyAtOnceAndAdvancedEditingOpensTheEditor) {
  Opened o(RowChart({1, 2}));
  TGraphDlg& w = *o.window;
  bool editorSeen = false;
  EXPECT_TRUE(test::OnModal<TChartOptions>([&] { w.EditBtn->click(); }, [&](TChartOptions& d) {
    EXPECT_EQ(d.windowTitle(), "Chart options");
    const char* pages[] = {"Left Axis", "Legend", "Titles", "3D View"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.PageControl1->tabText(i), pages[i]);
    EXPECT_FALSE(d.PageControl1->isTabEnabled(3));  // 2-D
    EXPECT_EQ(d.AxisMax->text(), "44");
    EXPECT_EQ(d.HorizGrid->text(), "&Horizontal grid");
    for (int i = 0; i < 3; ++i) {
      d.PageControl1->setCurrentIndex(i);
      test::SaveShot(d, ("chart_options_" + std::to_string(i) + ".png").c_str());
    }
    d.PageControl1->setCurrentIndex(0);
    EXPECT_TRUE(d.Location[3]->isChecked());  // "Bottom"
    EXPECT_EQ(d.PositionLabel->text(), "From Left:");
    EXPECT_EQ(d.TitleBox[2]->toPlainText(), "Row percent");
    d.Location[2]->click();  // "Left"
    EXPECT_EQ(d.PositionLabel->text(), "From Top:");
    EXPECT_EQ(d.Position->value(), 10);
    EXPECT_EQ(w.Chart().legend.alignment, LegendAlignment::Left);
    EXPECT_EQ(w.Chart().legend.position, 10);
    d.TitleBox[1]->setPlainText("Groups\nof SEX");
    EXPECT_EQ(w.Chart().bottom.titleLines, (std::vector<std::string>{"Groups", "of SEX"}));
    QTimer::singleShot(0, [&] {
      if (auto* e = qobject_cast<ChartEditorDialog*>(QApplication::activeModalWidget())) {
        editorSeen = true;
        EXPECT_EQ(e->windowTitle(), "Edit descriptive chart");
        e->SeriesList->item(0, 0)->setText("rage");
        e->SeriesList->item(1, 2)->setCheckState(Qt::Unchecked);
        e->accept();
      }
    });
    d.AdvancedBtn->click();
  }));
  EXPECT_TRUE(editorSeen);
  EXPECT_EQ(w.Chart().series[0].title, "rage");
  EXPECT_FALSE(w.Chart().series[1].visible);

  // In 3-D the "3D View" page shows the chart's settings and applies at once.
  w.View3DBtn->click();
  EXPECT_TRUE(test::OnModal<TChartOptions>([&] { w.EditBtn->click(); }, [&](TChartOptions& d) {
    ASSERT_TRUE(d.PageControl1->isTabEnabled(3));
    d.PageControl1->setCurrentIndex(3);
    EXPECT_EQ(d.BarDepth->value(), 40);
    EXPECT_EQ(d.Zoom->value(), w.Chart().view.zoom);
    EXPECT_TRUE(d.BarWidth->isEnabled());
    d.Orthogonal->setChecked(true);
    EXPECT_TRUE(d.Perspective->isHidden());
    EXPECT_TRUE(w.Chart().view.orthogonal);
    d.BarWidth->setValue(50);
    for (const ChartSeries& s : w.Chart().series) EXPECT_EQ(s.bars.widthPercent, 50);
    d.CloseBtn->click();
  }));
}

// The editor's limit boxes show four decimals: OK without an edit keeps a
// fixed limit exactly; an edited box gives its value.
TEST(ChartEditor, FixedLimitsKeepTheirPrecisionUnlessEdited) {
  ChartModel chart = RowChart({1, 2});
  chart.left.automatic = false;
  chart.left.minimum = 0.123456789;
  chart.left.maximum = 2e-7;
  ChartEditorDialog editor(chart, "Edit");
  ChartModel kept = editor.Edited();
  EXPECT_EQ(kept.left.minimum, 0.123456789);
  EXPECT_EQ(kept.left.maximum, 2e-7);
  editor.Axes[0].maximum->setValue(5.5);
  const ChartModel edited = editor.Edited();
  EXPECT_EQ(edited.left.minimum, 0.123456789);
  EXPECT_EQ(edited.left.maximum, 5.5);
}

TEST(ChartRenderer, LineChartsDrawTheirLinesAndThe3DBarsTheirRows) {
  ChartModel chart = RowChart({1});
  chart.legend.visible = false;
  chart.title.visible = false;
  chart.walls.visible = false;
  chart.left.grid = false;
  chart.series[0].color = 0x0000FF;  // red
  ApplyLineView(chart, false);
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    RenderChart(p, QRectF(0, 0, 400, 300), chart);
  }
  // Half-way between the first two points the line passes in red.
  const ChartFrame f = FrameOf(chart, QSizeF(400, 300));
  const QPointF mid = (f.Map(0, 10) + f.Map(1, 30)) / 2;
  bool red = false;
  for (int dy = -2; dy <= 2; ++dy) red |= image.pixelColor(mid.toPoint() + QPoint(0, dy)) == QColor(Qt::red);
  EXPECT_TRUE(red);
  // The value axis ends at 99 % of the height the bar view gives it.
  ChartModel bars = chart;
  ApplyBarView(bars, false);
  EXPECT_NEAR(f.plot.height(), FrameOf(bars, QSizeF(400, 300)).plot.height() * 0.99, 1e-6);
}

// The 3-D bar view keeps its value scale, its groups and both axis titles
// inside the picture, at several turns; the series stand in their rows:
// wherever bars of two series overlap on the screen, the nearer series'
// bar is painted over the farther one's, however tall that one is.
TEST(ChartRenderer, ThreeDBarsKeepTheirAxesAndStandInTheirRows) {
  // The nearest row ("joy") short, the rows behind it taller.
  Opened o(RowChart({2, 1, 3}));
  TGraphDlg& w = *o.window;
  w.View3DBtn->click();
  ASSERT_TRUE(w.Chart().view.on);
  ChartModel chart = w.Chart();
  const QColor colors[3] = {QColor(200, 0, 0), QColor(0, 0, 200), QColor(0, 150, 0)};
  for (size_t s = 0; s < 3; ++s)  // 0x00BBGGRR
    chart.series[s].color = PlatformColor(colors[s].red() | colors[s].green() << 8 | colors[s].blue() << 16);
  const QSize size(640, 420);
  for (const auto [rotation, elevation] : {std::pair{20, 25}, {40, 45}, {340, 25}, {330, 60}}) {
    SCOPED_TRACE(rotation);
    chart.view.rotation = rotation;
    chart.view.elevation = elevation;
    test::PaintRecorder painted(size);
    test::PaintChart(chart, painted);
    // Value labels up the left, at different heights.
    const auto numbers = test::NumberTexts(painted);
    ASSERT_GE(numbers.size(), 2u);
    EXPECT_GT(std::abs(numbers.front().rect.center().y() - numbers.back().rect.center().y()), 20);
    for (const char* text : {"Men", "Women", "Young", "Old", "Row percent", "SEX"}) test::ExpectInside(painted, text, size);
    for (const auto& n : numbers) test::ExpectInside(painted, n.text.toStdString(), size);
    // The series of each bar face by its colour (the faces are shades of it).
    const auto seriesOf = [&](const QColor& c) {
      for (int s = 0; s < 3; ++s)
        for (const QColor& shade : {colors[s], colors[s].lighter(100 * 100 / 85), colors[s].darker(125),
                                    colors[s].darker(140)})
          if (c.isValid() && c.rgb() == shade.rgb()) return s;
      return -1;
    };
    // Rows go back in series order when the depth axis points away.
    const Projection3D proj(chart.view, {0, 0, 1, 1}, RangesOf(chart));
    const bool laterIsFarther = proj.Project(0, 0, 2.5).depth > proj.Project(0, 0, 0.5).depth;
    int checked = 0;
    for (size_t a = 0; a < painted.shapes.size(); ++a) {
      const int sa = seriesOf(painted.shapes[a].brush);
      if (sa < 0) continue;
      for (size_t b = a + 1; b < painted.shapes.size(); ++b) {
        const int sb = seriesOf(painted.shapes[b].brush);
        if (sb < 0 || sb == sa) continue;
        const QRectF overlap =
            painted.shapes[a].polygon.boundingRect().intersected(painted.shapes[b].polygon.boundingRect());
        if (overlap.width() < 3 || overlap.height() < 3) continue;
        if (painted.shapes[a].polygon.intersected(painted.shapes[b].polygon).boundingRect().width() < 3) continue;
        ++checked;
        // b is painted over a: its series must be the nearer one.
        EXPECT_TRUE(laterIsFarther ? sb < sa : sb > sa) << "series " << sb << " painted over series " << sa;
      }
    }
    EXPECT_GT(checked, 0);
  }
  chart.view.rotation = 20;
  w.Chart() = chart;
  w.update();
  Screenshot(w, "chart_3d_axes.png");
}

}  // namespace chart_window_test
}  // namespace lexi
