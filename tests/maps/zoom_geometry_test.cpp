// Where a zoomed picture lands in a control: the scroll mode, source and
// destination, the scroll position kept in range, click rows and the fit.
#include <gtest/gtest.h>

#include "maps/ZoomGeometry.h"

namespace lexi {
namespace zoom_geometry_test {

TEST(ZoomGeometry, ModesSourcesDestinationsAndTheRangeOfTheScrollPosition) {
  const struct {
    const char* what;
    int clientW, clientH, pictureW, pictureH, zoom, askX, askY;
    ZoomScrollMode mode;
    ZoomRect source, destination;
    int maxX, maxY;
  } cases[] = {
      {"smaller: top left, whole", 200, 150, 100, 80, 100, 30, 40, ZoomScrollMode::None, {0, 0, 100, 80}, {0, 0, 100, 80}, 0, 0},
      {"tall and narrow: vertical", 200, 150, 150, 1000, 100, 0, 2000, ZoomScrollMode::Vertical, {0, 850, 150, 150}, {0, 0, 150, 150}, 0, 850},
      {"wide and low: horizontal", 200, 150, 900, 100, 100, 5000, 9, ZoomScrollMode::Horizontal, {700, 0, 200, 100}, {0, 0, 200, 100}, 700, 0},
      {"larger both ways", 200, 150, 1000, 1000, 100, 50, 60, ZoomScrollMode::Both, {50, 60, 200, 150}, {0, 0, 200, 150}, 800, 850},
      {"zoom 200 shows half", 200, 150, 1000, 1000, 200, 0, 100, ZoomScrollMode::Both, {0, 100, 100, 75}, {0, 0, 200, 150}, 900, 925},
      {"zoom 50 makes it fit", 200, 150, 300, 250, 50, 10, 10, ZoomScrollMode::None, {0, 0, 300, 250}, {0, 0, 150, 125}, 0, 0},
      {"negative position", 200, 150, 1000, 1000, 100, -5, -9, ZoomScrollMode::Both, {0, 0, 200, 150}, {0, 0, 200, 150}, 800, 850},
  };
  for (const auto& c : cases) {
    const ZoomGeometry g = ComputeZoomGeometry(c.clientW, c.clientH, c.pictureW, c.pictureH, c.zoom, c.askX, c.askY);
    EXPECT_EQ(g.mode, c.mode) << c.what;
    EXPECT_EQ(g.source, c.source) << c.what;
    EXPECT_EQ(g.destination, c.destination) << c.what;
    EXPECT_EQ(g.maxScrollX, c.maxX) << c.what;
    EXPECT_EQ(g.maxScrollY, c.maxY) << c.what;
    // The last row and column are reachable and nothing beyond.
    if (c.maxY > 0) {
      EXPECT_EQ(c.maxY + g.source.height, c.pictureH) << c.what;
    }
    if (c.maxX > 0) {
      EXPECT_EQ(c.maxX + g.source.width, c.pictureW) << c.what;
    }
  }
}

TEST(ZoomGeometry, ClientRowsMapToPictureRows) {
  // Zoom 200, scrolled to row 100: client row 50 is picture row 125.
  EXPECT_EQ(ClientToPictureY(ComputeZoomGeometry(200, 150, 1000, 1000, 200, 0, 100), 50), 125);
  EXPECT_EQ(ClientToPictureY(ComputeZoomGeometry(200, 150, 1000, 1000, 100, 0, 100), 50), 150);
  EXPECT_EQ(ClientToPictureY(ComputeZoomGeometry(200, 150, 1000, 1000, 50, 0, 0), 50), 100);
  EXPECT_EQ(ClientToPictureY(ComputeZoomGeometry(200, 150, 100, 80, 100, 0, 0), 30), 30);
}

TEST(ZoomGeometry, AutoFitTakesTheSmallerTruncatedRatio) {
  const struct {
    int clientW, clientH, pictureW, pictureH, zoom;
  } cases[] = {
      {200, 150, 400, 600, 25},   // 50 by width, 25 by height
      {200, 150, 300, 100, 66},   // 66.7 truncated
      {200, 150, 50, 50, 300},    // a small picture is enlarged
      {200, 150, 0, 0, 100},      // no picture
      {200, 150, 100000, 10, 1},  // would be 0: at least 1
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AutoFitZoom(c.clientW, c.clientH, c.pictureW, c.pictureH), c.zoom) << c.pictureW << "x" << c.pictureH;
  }
}

}  // namespace zoom_geometry_test
}  // namespace lexi
