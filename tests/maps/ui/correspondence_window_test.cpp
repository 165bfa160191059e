// The chart renderer and the correspondence-analysis window offscreen: a
// bar chart probed by pixels, the window's pages by the number of axes,
// "Keywords" off in 3-D, copies, the statistics printout read back with
// Debian's pdftotext, the chart file written by "Save", and a refused
// table. Screenshots of the three pages go to the build folder.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "maps/ChartFile.h"
#include "maps/ui/ChartRenderer.h"
#include "maps/ui/ChartView.h"
#include "maps/ui/CorrespondenceWindow.h"
#include "tests/maps/ui/ChartPaintChecks.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace correspondence_window_test {

namespace fs = std::filesystem;

// Bars of 1, 2 and 4 on a value axis fixed to 0..4 must each be value/4 of the plot's width long
// and painted in their own point colour, with their category text left of the plot. Title, walls
// and grids are off so only bars and labels carry colour.
TEST(ChartRenderer, HorizontalBarsInProportionEachInItsColour) {
  ChartModel chart;
  chart.title.visible = false;
  chart.walls.visible = false;
  chart.left.grid = chart.bottom.grid = false;
  chart.bottom.automatic = false;
  chart.bottom.minimum = 0;
  chart.bottom.maximum = 4;
  ChartSeries bars;
  bars.kind = SeriesKind::BarsHorizontal;
  const PlatformColor colours[3] = {0x000000FF, 0x00FF0000, 0x0000FF00};  // red, blue, green
  const double values[3] = {1, 2, 4};
  // The value is the second field; category i is later looked up at frame height i.
  for (int i = 0; i < 3; ++i) bars.points.push_back({0, values[i], 0, "class " + std::to_string(i), colours[i]});
  chart.series.push_back(bars);
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    RenderChart(p, QRectF(0, 0, 400, 300), chart);
  }
  const ChartFrame f = FrameOf(chart, QSizeF(400, 300));
  const QColor expected[3] = {Qt::red, Qt::blue, Qt::green};
  for (int i = 0; i < 3; ++i) {
    // The bar's middle row: category i mapped through the same frame the renderer used.
    const int y = static_cast<int>(f.Map(0, i).y());
    // The bar's run of its colour along its middle row.
    int first = -1, last = -1;
    // The whole row is scanned, so first and last are the outermost pixels of the exact colour;
    // anything else painted in that colour on this row would stretch the run.
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == expected[i]) {
        if (first < 0) first = x;
        last = x;
      }
    ASSERT_GE(first, 0) << i;
    const double length = last - first + 1;
    // With the axis fixed to 0..4, one unit is a quarter of the plot's width. For example, a
    // 320-pixel plot gives 80 pixels per unit, so the bar of 4 should span 320 pixels, within 3.
    const double full = f.plot.width() / 4 * values[i];
    EXPECT_NEAR(length, full, 3) << i;
    // Each category's text stands left of the plot, beside its bar.
    int ink = 0;
    // Columns from the picture's edge to 2 pixels short of the plot, over 7 rows around the bar's
    // middle; a pixel counts as ink when its lightness is under half.
    for (int x = 0; x < static_cast<int>(f.plot.left()) - 2; ++x)
      for (int dy = -3; dy <= 3; ++dy)
        if (image.pixelColor(x, y + dy).lightness() < 128) ++ink;
    EXPECT_GT(ink, 10) << i;
  }
}

// 10 pt at 96 dots per inch is 10 × 96 / 72 ≈ 13.3 pixels, which the string holds as −13;
// converting back must give the family, the 10 pt size and bold again.
TEST(ChartRenderer, FontsConvertWithTheHeightAtTheResolution) {
  QFont arial("Arial");
  arial.setPointSize(10);
  arial.setBold(true);
  EXPECT_EQ(FontToString(FromQFont(arial, kBlack, 96)), "0\t-13\tArial\t0\t96\t10\tynnn");
  const QFont back = ToQFont(FromQFont(arial, kBlack, 96));
  EXPECT_EQ(back.family(), "Arial");
  EXPECT_EQ(back.pointSize(), 10);
  EXPECT_TRUE(back.bold());
}

// Each marker style from 0 to kMarkerStyleCount − 1 is drawn alone at (0, 0) on a blank chart. The
// 17 × 17 patch around that point must hold some ink and differ from every other style's patch.
TEST(ChartRenderer, EachMarkerStyleDrawsItsOwnShape) {
  std::vector<QImage> shapes;
  for (int style = 0; style < kMarkerStyleCount; ++style) {
    ChartModel chart;
    chart.title.visible = false;
    chart.walls.visible = false;
    chart.left.grid = chart.bottom.grid = false;
    ChartSeries s;
    s.marker.style = static_cast<MarkerStyle>(style);
    s.marker.size = 12;
    s.labels.visible = false;
    s.points = {{0, 0, 0, "", kSeriesColor}};
    chart.series.push_back(s);
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    RenderChart(p, QRectF(0, 0, 200, 150), chart);
    // The painter is ended before the image is copied, so the patch holds the finished drawing.
    p.end();
    const QPoint at = FrameOf(chart, QSizeF(200, 150)).Map(0, 0).toPoint();
    // From 8 pixels left and above the point to 8 right and below, wide enough for a marker of
    // size 12.
    shapes.push_back(image.copy(at.x() - 8, at.y() - 8, 17, 17));
  }
  for (size_t a = 0; a < shapes.size(); ++a) {
    int inked = 0;
    for (int y = 0; y < shapes[a].height(); ++y)
      for (int x = 0; x < shapes[a].width(); ++x) inked += shapes[a].pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(inked, 0) << a;
    // Only earlier patches are compared, so each pair of styles is checked once.
    for (size_t b = 0; b < a; ++b) EXPECT_NE(shapes[a], shapes[b]) << a << " and " << b;
  }
}

// In zoom mode a drag from (−0.5, 0.5) to (0.5, −0.5) fixes both axes to about −0.5..0.5, within
// 0.02 for pixel rounding. Undoing the zoom returns the bottom axis to automatic limits.
TEST(ChartView, ADraggedRectangleZoomsAndIsUndone) {
  ChartView view;
  view.resize(400, 300);
  view.Chart() = CorrespondenceChart2D();
  view.Chart().series[0].points = {{-1, -1, 0, "a", kSeriesColor}, {1, 1, 0, "b", kSeriesColor}};
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.SetMode(ChartView::Mode::Zoom);
  const ChartFrame f = FrameOf(view.Chart(), view.size());
  const QPoint from = f.Map(-0.5, 0.5).toPoint(), to = f.Map(0.5, -0.5).toPoint();
  QTest::mousePress(&view, Qt::LeftButton, {}, from);
  // The move is built by hand so that it carries the held left button while the drag is under way.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(view.mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&view, &move);
  QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
  ASSERT_TRUE(view.Zoomed());
  EXPECT_FALSE(view.Chart().bottom.automatic);
  EXPECT_NEAR(view.Chart().bottom.minimum, -0.5, 0.02);
  EXPECT_NEAR(view.Chart().bottom.maximum, 0.5, 0.02);
  EXPECT_NEAR(view.Chart().left.minimum, -0.5, 0.02);
  EXPECT_NEAR(view.Chart().left.maximum, 0.5, 0.02);
  view.UndoZoom();
  EXPECT_FALSE(view.Zoomed());
  EXPECT_TRUE(view.Chart().bottom.automatic);
}

// 4 keywords x 5 groups: three axes.
CorrespondenceInput FourByFive() {
  // Each keyword is strongest in a different group, so the table has structure on several axes;
  // the matrix is filled with indexes from 1.
  const double cells[4][5] = {{10, 2, 3, 1, 4}, {1, 12, 2, 5, 3}, {3, 2, 9, 1, 6}, {2, 4, 1, 11, 2}};
  CorrespondenceInput in;
  in.counts = T2dMatrix(4, 5);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 5; ++j) in.counts.Put(i + 1, j + 1, cells[i][j]);
  in.keywordLabels = {"APPLE", "BREAD", "CHEESE", "DATES"};
  in.groupLabels = {"Mon", "Tue", "Wed", "Thu", "Fri"};
  return in;
}

// Every keyword row sums to 10 over only two groups, the case that leaves a single axis.
CorrespondenceInput TwoGroups() {
  CorrespondenceInput in;
  in.counts = T2dMatrix(3, 2);
  const double cells[3][2] = {{8, 2}, {3, 7}, {5, 5}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) in.counts.Put(i + 1, j + 1, cells[i][j]);
  in.keywordLabels = {"ONE", "TWO", "THREE"};
  in.groupLabels = {"female", "male"};
  return in;
}

// The members are declared in the order they depend on each other: dm is built on ui, and the
// window on both. Destruction runs in reverse, so the window goes first.
struct Opened {
  test::ScriptedUiServices ui;
  TDM dm{ui};
  std::unique_ptr<TPcoDLG> window;

  explicit Opened(CorrespondenceInput input) {
    window = std::make_unique<TPcoDLG>(std::move(input), ui, dm.SaveChartDialog1);
    window->resize(760, 560);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
};

void Screenshot(QWidget& w, const std::string& name) {
  fs::create_directories(LEXI_SCREENSHOT_DIR);
  w.grab().save(QString::fromStdString(std::string(LEXI_SCREENSHOT_DIR) + "/" + name));
}

// The 3-D map keeps scales on its axes, all inside the picture, however
// it is turned.
TEST(CorrespondenceWindow, ThreeDMapKeepsItsScales) {
  // The 3-D map's model is copied from the window and painted into a recorder at four turns, so
  // the window's own chart is not changed by these turns.
  Opened o(FourByFive());
  TPcoDLG& w = *o.window;
  ASSERT_EQ(w.Result().axes, 3);
  w.PageControl1->setCurrentIndex(1);
  ChartModel cube = w.Chart3D->Chart();
  const QSize size(600, 450);
  for (int rotation : {0, 35, 200, 320}) {
    SCOPED_TRACE(rotation);
    cube.view.rotation = rotation;
    test::PaintRecorder painted(size);
    test::PaintChart(cube, painted);
    const auto numbers = test::NumberTexts(painted);
    ASSERT_GE(numbers.size(), 4u);
    // Start values far outside any picture, so the first label sets all four extremes.
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (const auto& n : numbers) {
      test::ExpectInside(painted, n.text.toStdString(), size);
      left = std::min(left, n.rect.center().x());
      right = std::max(right, n.rect.center().x());
      top = std::min(top, n.rect.center().y());
      bottom = std::max(bottom, n.rect.center().y());
    }
    // One scale runs across, the other up.
    EXPECT_GT(right - left, 100);
    EXPECT_GT(bottom - top, 100);
  }
  Screenshot(w, "correspondence_3d_axes.png");
}

// Four keywords by five groups give three axes, so every page and the axis chooser are shown. The
// controls start from the values checked here, and the statistics page holds the report line by
// line.
TEST(CorrespondenceWindow, ThreeAxesShowEveryPageAndTheReport) {
  Opened o(FourByFive());
  TPcoDLG& w = *o.window;
  EXPECT_EQ(w.windowTitle(), "Correspondence Analysis");
  EXPECT_EQ(w.PageControl1->tabText(0), "2D Map ");
  EXPECT_EQ(w.PageControl1->tabText(1), "&3D Map");
  EXPECT_EQ(w.PageControl1->tabText(2), "&Statistics");
  EXPECT_EQ(w.PageControl1->currentIndex(), 0);
  ASSERT_TRUE(w.Analysed());
  ASSERT_EQ(w.Result().axes, 3);
  EXPECT_TRUE(w.PageControl1->isTabVisible(1));
  EXPECT_TRUE(w.WhichAxis->isVisible());
  EXPECT_TRUE(w.PlotLabel->isVisible());
  EXPECT_EQ(w.WhichAxis->count(), 3);
  EXPECT_EQ(w.GroupMult->value(), 100);
  EXPECT_EQ(w.GroupMult3D->value(), 100);
  EXPECT_EQ(w.GroupMult->minimum(), -100);
  EXPECT_EQ(w.GroupMult->maximum(), 200);
  EXPECT_EQ(w.Timer1->interval(), 100);
  EXPECT_TRUE(w.Rotate3D->isChecked());
  EXPECT_TRUE(w.Walls3D->isChecked());
  EXPECT_TRUE(w.Edit2D->isEnabled());
  EXPECT_TRUE(w.Edit3D->isEnabled());
  EXPECT_EQ(w.Memo1->font().family(), "Courier New");
  // The memo holds the engine's report, its caret at the start.
  std::vector<std::string> memo;
  // The memo is split at line ends to compare it line for line with the report.
  std::stringstream text(w.Memo1->toPlainText().toStdString());
  for (std::string line; std::getline(text, line);) memo.push_back(line);
  EXPECT_EQ(memo, w.Result().report);
  EXPECT_EQ(w.Memo1->textCursor().position(), 0);
  // The 2-D map: axes 1 and 2, the groups at their coordinates.
  const ChartModel& map = w.Chart2D->Chart();
  ASSERT_EQ(map.series[1].points.size(), 5u);
  // Group 3 (index 2) lies at its second-axis coordinate; coordinates are read with indexes from
  // 1.
  EXPECT_DOUBLE_EQ(map.series[1].points[2].y, w.Result().columnCoordinates.Get(3, 2));
  EXPECT_EQ(map.series[0].points[3].label, "DATES");
  // The third choice plots axes 2 and 3. map is a reference, so it shows the redrawn chart:
  // keyword 2 at (coordinate 2, coordinate 3).
  w.WhichAxis->setCurrentIndex(2);
  EXPECT_DOUBLE_EQ(map.series[0].points[1].x, w.Result().rowCoordinates.Get(2, 2));
  EXPECT_DOUBLE_EQ(map.series[0].points[1].y, w.Result().rowCoordinates.Get(2, 3));
  EXPECT_FALSE(map.bottom.automatic);  // fixed by the rescale
  // "Groups" off hides the track bar and the groups.
  w.Group2D->setChecked(false);
  EXPECT_FALSE(w.GroupMult->isVisible());
  EXPECT_TRUE(map.series[1].points.empty());
  w.Group2D->setChecked(true);
  Screenshot(w, "correspondence_2d.png");

  // 3-D: "Keywords" off keeps the points, without labels.
  w.PageControl1->setCurrentIndex(1);
  const ChartModel& cube = w.Chart3D->Chart();
  ASSERT_EQ(cube.series[0].points.size(), 4u);
  w.Cat3D->setChecked(false);
  ASSERT_EQ(cube.series[0].points.size(), 4u);
  for (const ChartPoint& p : cube.series[0].points) EXPECT_EQ(p.label, " ");
  w.Cat3D->setChecked(true);
  EXPECT_EQ(cube.series[0].points[0].label, "APPLE");
  // The 3-D map holds coordinates times 100, rounded; for example, 0.4567 is stored as 46.
  EXPECT_EQ(cube.series[0].points[0].x, std::round(w.Result().rowCoordinates.Get(1, 1) * 100));
  // Walls off: white chart, no clipping; on again: the button face.
  w.Walls3D->setChecked(false);
  EXPECT_EQ(cube.background, kWhite);
  EXPECT_FALSE(cube.walls.clip);
  w.Walls3D->setChecked(true);
  EXPECT_EQ(cube.background, SystemColorValue(SystemColor::ButtonFace));
  // The drag rule of rotation.
  const int rotation = cube.view.rotation, elevation = cube.view.elevation;
  const QPoint from(w.Chart3D->width() / 2, w.Chart3D->height() / 2);
  const QPoint to = from + QPoint(w.Chart3D->width() / 4, -w.Chart3D->height() / 10);
  QTest::mousePress(w.Chart3D, Qt::LeftButton, {}, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(w.Chart3D->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(w.Chart3D, &move);
  QTest::mouseRelease(w.Chart3D, Qt::LeftButton, {}, to);
  // Rotation grows by the horizontal drag as a percentage of the view's width, and elevation by
  // the upward drag as a percentage of its height. For example, a 400-pixel-wide view and a
  // 100-pixel drag add 25 to the rotation.
  EXPECT_EQ(cube.view.rotation, rotation + std::lround((to.x() - from.x()) * 100.0 / w.Chart3D->width()));
  EXPECT_EQ(cube.view.elevation, elevation + std::lround((from.y() - to.y()) * 100.0 / w.Chart3D->height()));
  // Animated rotation moves the view one step a tick on this page only.
  w.Animate3D->setChecked(true);
  const int before = cube.view.rotation;
  // The tick is called directly rather than waiting for Timer1, so the step can be checked at
  // once.
  w.AnimationTick();
  EXPECT_EQ(std::abs(cube.view.rotation - before), 1);
  w.PageControl1->setCurrentIndex(0);
  const int held = cube.view.rotation;
  w.AnimationTick();
  EXPECT_EQ(cube.view.rotation, held);
  w.Animate3D->setChecked(false);
  w.PageControl1->setCurrentIndex(1);
  Screenshot(w, "correspondence_3d.png");
  w.PageControl1->setCurrentIndex(2);
  Screenshot(w, "correspondence_statistics.png");
}

// With two groups there is one axis, and each of the 3 keywords and 2 groups is placed with x
// equal to y. A guide line is then drawn across the plot.
TEST(CorrespondenceWindow, TwoGroupsGiveOneAxisOnTheDiagonal) {
  Opened o(TwoGroups());
  TPcoDLG& w = *o.window;
  ASSERT_EQ(w.Result().axes, 1);
  EXPECT_FALSE(w.PageControl1->isTabVisible(1));
  EXPECT_FALSE(w.WhichAxis->isVisible());
  EXPECT_FALSE(w.PlotLabel->isVisible());
  const ChartModel& map = w.Chart2D->Chart();
  EXPECT_EQ(map.series[0].points.size() + map.series[1].points.size(), 5u);
  for (const ChartSeries& s : map.series)
    for (const ChartPoint& p : s.points) EXPECT_DOUBLE_EQ(p.x, p.y);
  // The red diagonal guide runs from the plot's top right to its bottom left.
  const QImage image = RenderPicture(w.ChartOnWhite(*w.Chart2D));
  const ChartFrame f = FrameOf(map, w.Chart2D->size());
  // A quarter of the way from the plot's top right towards its bottom left; the 3 × 3 pixels
  // around it allow for rounding.
  const QPointF quarter = f.plot.topRight() + (f.plot.bottomLeft() - f.plot.topRight()) / 4;
  bool red = false;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) red = red || image.pixelColor(quarter.toPoint() + QPoint(dx, dy)) == QColor(Qt::red);
  EXPECT_TRUE(red);
}

TEST(CorrespondenceWindow, CopyPrintAndSave) {
  Opened o(FourByFive());
  TPcoDLG& w = *o.window;
  const test::TestFolders dirs;
  // "Copy as bitmap": an image of the chart's size.
  QGuiApplication::clipboard()->clear();
  w.Copy2D->menu()->actions().at(0)->trigger();
  EXPECT_EQ(w.Copy2D->menu()->actions().at(0)->text(), "Copy as bitmap");
  EXPECT_EQ(w.Copy2D->menu()->actions().at(1)->text(), "Copy as Metafile");
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), w.Chart2D->size());
  // The statistics printed: each line after five blanks.
  PrintTarget pdf;
  pdf.pdfFile = dirs.root() / "stats.pdf";
  o.ui.Queue(pdf);
  w.PrintStats->click();
  ASSERT_TRUE(fs::exists(pdf.pdfFile));
  // Word positions (points) from pdftotext's bounding boxes.
  const std::string boxes = test::RunCommand("pdftotext -bbox '" + pdf.pdfFile.string() + "' -");
  // pdftotext's bounding-box output puts xMin before the word. The search goes back from the first
  // element holding the word to its xMin and reads the number after the 6 characters of xMin=". It
  // gives −1 when the word is not found.
  auto xOf = [&](const std::string& word) {
    const size_t at = boxes.find(">" + word + "</word>");
    if (at == std::string::npos) return -1.0;
    const size_t x = boxes.rfind("xMin=\"", at);
    return std::stod(boxes.substr(x + 6));
  };
  const double heading = xOf("EIGENVALUES");  // no blanks of its own
  const double head = xOf("Eigenvalues");     // three of its own
  ASSERT_GT(heading, 0) << boxes;
  ASSERT_GT(head, heading) << boxes;
  // "Eigenvalues" has three more leading blanks than "EIGENVALUES", so a third of their gap is the
  // width of one blank.
  const double blank = (head - heading) / 3;
  // The page's printable area starts 10 mm from the left edge.
  const double margin = 10 / 25.4 * 72;
  // The heading's indent beyond the margin, in blanks, should be the 5 leading blanks of every
  // line.
  EXPECT_NEAR((heading - margin) / blank, 5, 0.3);
  // "Print" on the 3-D map: the preview route, printed on white while the
  // screen keeps the button face.
  PrintTarget chartPdf;
  chartPdf.pdfFile = dirs.root() / "map.pdf";
  o.ui.Queue(chartPdf);
  w.Print3D->click();
  EXPECT_TRUE(fs::exists(chartPdf.pdfFile));
  EXPECT_EQ(w.Chart3D->Chart().background, SystemColorValue(SystemColor::ButtonFace));
  const QImage copy = RenderPicture(w.ChartOnWhite(*w.Chart3D));
  EXPECT_EQ(copy.pixelColor(2, 2), QColor(Qt::white));
  // "Save" with the chart file entry: the model reads back the same.
  const fs::path file = dirs.root() / "map.QVX";
  // The name is given without an extension; the chart file entry makes the window add .QVX.
  o.ui.Queue(test::SavedAs{dirs.root() / "map", 1});
  w.Save2D->click();
  ASSERT_TRUE(fs::exists(file));
  EXPECT_TRUE(ReadChartFile(file) == w.Chart2D->Chart());
}

// Every keyword's count in the third group (Wed) is set to 0. The analysis shows its message,
// reports failure, and leaves both maps without points.
TEST(CorrespondenceWindow, AnEmptyGroupShowsTheMessageAndEmptyMaps) {
  CorrespondenceInput in = FourByFive();
  for (int i = 1; i <= 4; ++i) in.counts.Put(i, 3, 0);
  Opened o(std::move(in));
  TPcoDLG& w = *o.window;
  EXPECT_TRUE(o.ui.Saw("ALL VALUES IN ROW I ARE 0: PLS. REMOVE"));
  EXPECT_FALSE(w.Result().ok);
  for (const ChartView* view : {w.Chart2D, w.Chart3D})
    for (const ChartSeries& s : view->Chart().series) EXPECT_TRUE(s.points.empty());
}

}  // namespace correspondence_window_test
}  // namespace lexi
