// The zoomable picture control and the dendrogram painter offscreen: a
// small picture at the top left with the rest in the button face, a tall
// picture scrolled by lines, half pages and to its last row, zoom and the
// fit, transparency, the control's signals and popup menu; a 50-leaf tree
// drawn in "Arial" and probed on a bracket and a silver link, the visible
// band painted exactly as the whole picture, bad lines that leave the view
// as it was; and the track bar committing a change on release only.
// The 50-leaf tree in tests/fixtures/maps/dendrogram50 is scipy's average
// linkage, written by
//   tools/make_dendrogram_tree.py 50 3000 3 7 tests/fixtures/maps/dendrogram50
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "maps/ui/DendrogramPainter.h"
#include "maps/ui/ExTrackBar.h"
#include "maps/ui/ImageZoom.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace dendrogram_view_test {

namespace fs = std::filesystem;

// Converting to RGB32 puts every grab in one format, so the pixel checks compare colours and not
// storage formats.
QImage Grab(TImageZoom& view) { return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A picture whose row y is grey level y mod 256 in column 0 and red elsewhere.
QtPicture RowPicture(int width, int height) {
  // The painter is given a band and fills only that band's rows. Column 0 carries the row number
  // mod 256 as a grey level, so one screenshot pixel tells which picture row is on screen.
  return PictureOfPainter(QSize(width, height), [](QPainter& p, const QRect& band) {
    for (int y = band.top(); y <= band.bottom(); ++y) {
      p.fillRect(QRect(0, y, 1, 1), QColor(y % 256, y % 256, y % 256));
      p.fillRect(QRect(1, y, band.right(), 1), Qt::red);
    }
  });
}

TEST(ImageZoom, StartsSmallAtZoom100WithoutBarsAndShowsASmallPictureTopLeft) {
  TImageZoom view;
  EXPECT_EQ(view.size(), QSize(105, 105));
  EXPECT_EQ(view.Zoom(), 100);
  EXPECT_FALSE(view.AutoFit());
  EXPECT_FALSE(view.ScrollBar());
  EXPECT_FALSE(view.Transparent());
  view.resize(200, 150);
  view.show();
  // A 50 x 40 picture fits the 200 x 150 control, so no scrolling is needed and the geometry mode
  // stays None.
  QImage small(50, 40, QImage::Format_RGB32);
  small.fill(Qt::blue);
  view.SetPicture(PictureOfImage(small));
  EXPECT_EQ(view.Geometry().mode, ZoomScrollMode::None);
  const QImage shot = Grab(view);
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(shot.pixelColor(49, 39), QColor(Qt::blue));
  const QColor face = view.palette().color(QPalette::Button);
  // Column 50 and row 40 are the first ones past the picture's right and bottom edges, and (199,
  // 149) is the far corner; all three show the button face.
  EXPECT_EQ(shot.pixelColor(50, 10), face);
  EXPECT_EQ(shot.pixelColor(10, 40), face);
  EXPECT_EQ(shot.pixelColor(199, 149), face);
  EXPECT_FALSE(view.verticalScrollBar()->isVisible());
  // Transparent: the image's own background colour (bottom-left) is left out.
  QImage framed(50, 40, QImage::Format_RGB32);
  framed.fill(Qt::white);
  framed.setPixelColor(20, 20, Qt::black);
  view.SetPicture(PictureOfImage(framed));
  view.SetTransparent(true);
  const QImage clear = Grab(view);
  EXPECT_EQ(clear.pixelColor(20, 20), QColor(Qt::black));
  // Pixel (5, 5) is white in the image, so with transparency on it must come out as something
  // other than white.
  EXPECT_NE(clear.pixelColor(5, 5), QColor(Qt::white));
}

// A 200 x 150 control on screen with its scroll bars on, showing a picture.
void ShowWithBars(TImageZoom& view, QtPicture picture) {
  view.resize(200, 150);
  view.show();
  view.SetScrollBar(true);
  view.SetPicture(std::move(picture));
}

TEST(ImageZoom, ATallPictureScrollsByLineHalfPageAndToItsLastRow) {
  TImageZoom view;
  // The 150-wide picture fits across, so only the vertical bar is needed.
  ShowWithBars(view, RowPicture(150, 1000));
  QScrollBar* bar = view.verticalScrollBar();
  const int visible = view.viewport()->height();
  EXPECT_EQ(view.Geometry().mode, ZoomScrollMode::Vertical);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
  EXPECT_EQ(bar->pageStep(), visible);
  // The maximum leaves exactly one viewport of rows below the scroll position, so the last scroll
  // position ends on row 999.
  EXPECT_EQ(bar->maximum(), 1000 - visible);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view.Geometry().scrollY, 1);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // A page step moves half the visible height. For example, if visible is 130, one line step gives
  // 1 and one page step gives 1 + 65 = 66.
  EXPECT_EQ(view.Geometry().scrollY, 1 + visible / 2);
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  // Two half pages back from 1 + visible/2 would go below zero, so the position stops at 0.
  EXPECT_EQ(view.Geometry().scrollY, 0);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(view.Geometry().scrollY, 1000 - visible);
  const QImage shot = Grab(view);
  // The bottom viewport row is picture row 999, whose grey level is 999 % 256 = 231.
  EXPECT_EQ(shot.pixelColor(0, visible - 1).red(), 999 % 256);  // the last row, nothing beyond
  EXPECT_EQ(shot.pixelColor(0, 0).red(), (1000 - visible) % 256);
  // A position past the end stops at the last valid scroll position instead of showing rows beyond
  // the picture.
  view.ScrollTo(0, 5000);
  EXPECT_EQ(view.Geometry().scrollY, 1000 - visible);
  view.SetScrollBar(false);
  EXPECT_FALSE(bar->isVisible());
}

TEST(ImageZoom, ZoomMapsClientRowsAndAutoFitChoosesTheZoom) {
  TImageZoom view;
  ShowWithBars(view, RowPicture(1000, 1000));
  view.SetZoom(200);
  view.ScrollTo(0, 100);
  // The scroll position is in picture rows: 100 + 50 x 100 / 200 = 125.
  EXPECT_EQ(view.ClientToPictureY(50), 125);
  EXPECT_EQ(Grab(view).pixelColor(0, 50).red(), 125);
  view.SetAutoFit(true);
  EXPECT_FALSE(view.verticalScrollBar()->isVisible());
  EXPECT_EQ(view.Geometry().scrollY, 0);
  EXPECT_EQ(view.Zoom(), 15);  // min(200, 150) x 100 / 1000
  // Choosing a zoom by hand turns the fit off.
  view.SetZoom(40);
  EXPECT_FALSE(view.AutoFit());
}

TEST(ImageZoom, RaisesItsMouseResizeAndPaintSignalsAndShowsItsPopup) {
  TImageZoom view;
  view.resize(200, 150);
  view.show();
  QSignalSpy pressed(&view, &TImageZoom::mousePressed), released(&view, &TImageZoom::mouseReleased),
      clicked(&view, &TImageZoom::clicked), doubled(&view, &TImageZoom::doubleClicked),
      resized(&view, &TImageZoom::resized);
  int paints = 0;
  QObject::connect(&view, &TImageZoom::painted, [&](QPainter&) { ++paints; });
  // One click gives one press, one release and one clicked signal.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, 30));
  EXPECT_EQ(pressed.count(), 1);
  EXPECT_EQ(released.count(), 1);
  EXPECT_EQ(clicked.count(), 1);
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, 30));
  EXPECT_EQ(doubled.count(), 1);
  view.resize(220, 160);
  // GE, not EQ, because a single resize may be reported more than once.
  EXPECT_GE(resized.count(), 1);
  Grab(view);
  // Grabbing paints the viewport, which raises the painted signal.
  EXPECT_GE(paints, 1);
  QMenu menu;
  menu.addAction("Copy");
  view.SetPopupMenu(&menu);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), view.mapToGlobal(QPoint(10, 10)));
  // A context-menu event on the viewport pops up the menu given to SetPopupMenu. The menu is
  // hidden afterwards so it is not left open.
  QApplication::sendEvent(view.viewport(), &event);
  EXPECT_TRUE(menu.isVisible());
  menu.hide();
}

struct Tree {
  // clusterFile and steps are the raw fixture lines; clusters comes from list.txt.
  std::vector<std::string> clusterFile, steps;
  std::vector<ClusterListEntry> clusters;
};

std::vector<std::string> Lines(const std::string& file) {
  std::ifstream in(test::Fixture("maps/dendrogram50/" + file));
  // A missing fixture is reported here, and the function then returns no lines.
  EXPECT_TRUE(in) << file;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Tree FiftyLeaves() {
  Tree t{Lines("clusters.txt"), Lines("steps.txt"), {}};
  for (const std::string& line : Lines("list.txt")) {
    // Each list line is split at its first tab: the name comes before it and the number after it
    // is parsed with stod.
    const size_t tab = line.find('\t');
    t.clusters.push_back({line.substr(0, tab), std::stod(line.substr(tab + 1))});
  }
  return t;
}

TEST(DendrogramView, AFiftyLeafTreeIsDrawnWithBracketsAndSilverLinksAndTheBandMatchesTheWhole) {
  const Tree tree = FiftyLeaves();
  TImageZoom view;
  view.resize(600, 400);
  view.show();
  DendrogramOptions options;
  // With three clusters the links above the cut are drawn dotted, which the checks on the first
  // and last links rely on.
  options.clusterCount = 3;
  options.title = "Keyword dendrogram";
  int labelWidth = 0;
  std::vector<std::string> drawn;
  std::string error;
  // The layout comes back empty on failure, with the reason in error. labelWidth and drawn are
  // filled as out-parameters.
  const auto layout = DrawDendrogram(view, tree.clusterFile, tree.steps, tree.clusters, options, labelWidth, drawn, error);
  ASSERT_TRUE(layout) << error;
  EXPECT_EQ(labelWidth, layout->labelWidth);
  EXPECT_EQ(drawn, tree.clusterFile);
  EXPECT_TRUE(view.ScrollBar());
  EXPECT_EQ(view.Picture().size, QSize(600, 54 * layout->lineHeight));

  // The whole picture is rendered once, saved as a screenshot, and used as the reference for every
  // probe below.
  const QImage whole = RenderPicture(view.Picture());
  fs::create_directories(LEXI_SCREENSHOT_DIR);
  whole.save(QString::fromStdString(std::string(LEXI_SCREENSHOT_DIR) + "/dendrogram_50_leaves.png"));
  // The first bracket: solid black across and down.
  const DendrogramLink& first = layout->links.front();
  ASSERT_FALSE(first.dotted);
  // The first check is the middle of the vertical segment from points[1] to points[2]. The second
  // is the middle of the horizontal segment from points[0] to points[1].
  EXPECT_EQ(whole.pixelColor(first.points[1].x, (first.points[1].y + first.points[2].y) / 2), QColor(Qt::black));
  EXPECT_EQ(whole.pixelColor((first.points[0].x + first.points[1].x) / 2, first.points[0].y), QColor(Qt::black));
  // The last link, above the cut: silver dots, nothing black.
  const DendrogramLink& last = layout->links.back();
  ASSERT_TRUE(last.dotted);
  int silver = 0, white = 0, black = 0;
  // Starting two rows below points[1] and stopping before the last row of the segment keeps the
  // probe away from the corners where horizontal segments join. The test then needs silver and
  // white pixels both present (dots with gaps) and no black.
  for (int y = last.points[1].y + 2; y < last.points[2].y - 1; ++y) {
    const QColor c = whole.pixelColor(last.points[1].x, y);
    silver += c == QColor(192, 192, 192);
    white += c == QColor(Qt::white);
    black += c == QColor(Qt::black);
  }
  EXPECT_GT(silver, 3);
  EXPECT_GT(white, 3);
  EXPECT_EQ(black, 0);
  // The first leaf's label is red.
  const DendrogramLabel& label = layout->labels.front();
  bool red = false;
  for (int x = label.left; x < label.left + label.width; ++x) {
    for (int y = label.top; y < label.top + label.height; ++y) {
      const QColor c = whole.pixelColor(x, y);
      // Thresholds rather than an exact red accept the smoothed edges of the text.
      red = red || (c.red() > 200 && c.green() < 90 && c.blue() < 90);
    }
  }
  EXPECT_TRUE(red);
  // On screen only the visible band is painted, pixel for pixel the same.
  view.ScrollTo(0, 300);
  const ZoomGeometry g = view.Geometry();
  EXPECT_EQ(g.scrollY, 300);
  const QImage band = Grab(view);
  // At zoom 100 the viewport's top-left destination rectangle must match the same-size region of
  // the whole picture starting at scrollX and row 300.
  EXPECT_EQ(band.copy(0, 0, g.destination.width, g.destination.height),
            whole.copy(g.scrollX, 300, g.destination.width, g.destination.height).convertToFormat(QImage::Format_RGB32));
}

TEST(DendrogramView, BadLinesLeaveThePictureAndTheDrawnLinesAsTheyWere) {
  const Tree tree = FiftyLeaves();
  TImageZoom view;
  view.resize(600, 400);
  view.show();
  int labelWidth = 0;
  std::vector<std::string> drawn;
  std::string error;
  // Default options are used here; only the failure path matters.
  ASSERT_TRUE(DrawDendrogram(view, tree.clusterFile, tree.steps, tree.clusters, {}, labelWidth, drawn, error));
  const QSize before = view.Picture().size;
  std::vector<std::string> damaged = tree.clusterFile;
  // Index 51 is the 52nd line, matching the 1-based line number the error must name.
  damaged[51] = "0 2";
  const std::vector<std::string> drawnBefore = drawn;
  EXPECT_FALSE(DrawDendrogram(view, damaged, tree.steps, tree.clusters, {}, labelWidth, drawn, error));
  EXPECT_NE(error.find("cluster file line 52"), std::string::npos) << error;
  // A failed draw keeps the previous picture and leaves drawn as it was.
  EXPECT_EQ(view.Picture().size, before);
  EXPECT_EQ(drawn, drawnBefore);
}

TEST(ExTrackBar, AChangeIsCommittedOnReleaseOnly) {
  TExTrackBar bar;
  // Value 1 is the starting value that committed must keep until the release.
  bar.setRange(1, 10);
  bar.setValue(1);
  bar.resize(300, 30);
  bar.show();
  int committed = bar.value(), moves = 0;
  QObject::connect(&bar, &TExTrackBar::OnMouseMove, [&](QMouseEvent*) { ++moves; });
  QObject::connect(&bar, &TExTrackBar::OnMouseup, [&](QMouseEvent*) { committed = bar.value(); });
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.orientation = bar.orientation();
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.sliderPosition = option.sliderValue = bar.value();
  // The handle rectangle is taken from the style, so the press lands on the handle whatever style
  // is in use.
  const QRect handle = bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &bar);
  QTest::mousePress(&bar, Qt::LeftButton, {}, handle.center());
  // The move carries the left button as held, so the slider follows it. Sending it directly yields
  // exactly one OnMouseMove.
  QMouseEvent move(QEvent::MouseMove, QPointF(280, handle.center().y()), bar.mapToGlobal(QPointF(280, handle.center().y())),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&bar, &move);
  EXPECT_GT(bar.value(), 5);
  EXPECT_EQ(moves, 1);
  // The drag has changed the value, but committed follows only OnMouseup, so it is still 1.
  EXPECT_EQ(committed, 1);
  // Releasing at the drag's end point commits the value reached by the move.
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(280, handle.center().y()));
  EXPECT_EQ(committed, bar.value());
  EXPECT_GT(committed, 5);
}

}  // namespace dendrogram_view_test
}  // namespace lexi
