/*
 * Works out which part of a picture is drawn where in a client area at a zoom percentage. It
 * decides which scroll bars apply, clamps the scroll offsets and moves the source rectangle to
 * them. It also maps client y back to the picture and picks a zoom that fits the picture.
 */
#include "maps/ZoomGeometry.h"

#include <algorithm>

namespace lexi {

ZoomGeometry ComputeZoomGeometry(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight, int zoom,
                                 int scrollX, int scrollY) {
  // A zoom below 1 is taken as 1 percent, avoiding division by zero.
  zoom = std::max(1, zoom);
  clientWidth = std::max(0, clientWidth);
  clientHeight = std::max(0, clientHeight);
  ZoomGeometry g;
  // The picture pixels the client can show: 800 client pixels at 200 percent show 400.
  const int visibleWidth = static_cast<int>(static_cast<long long>(clientWidth) * 100 / zoom);
  const int visibleHeight = static_cast<int>(static_cast<long long>(clientHeight) * 100 / zoom);
  const int zoomedWidth = static_cast<int>(static_cast<long long>(pictureWidth) * zoom / 100);
  const int zoomedHeight = static_cast<int>(static_cast<long long>(pictureHeight) * zoom / 100);
  g.source = {0, 0, visibleWidth, visibleHeight};
  g.destination = {0, 0, clientWidth, clientHeight};
  // The view is no larger than the picture in both directions, so both axes scroll.
  if (visibleWidth <= pictureWidth && visibleHeight <= pictureHeight) {
    g.mode = ZoomScrollMode::Both;
  } else if (zoomedWidth <= clientWidth && zoomedHeight <= clientHeight) {
    g.source = {0, 0, pictureWidth, pictureHeight};
    g.destination = {0, 0, zoomedWidth, zoomedHeight};
    g.mode = ZoomScrollMode::None;
  } else if (zoomedWidth > clientWidth) {
    // Wider than the client, not as high: only a horizontal bar.
    g.source = {0, 0, visibleWidth, pictureHeight};
    g.destination = {0, 0, clientWidth, zoomedHeight};
    g.mode = ZoomScrollMode::Horizontal;
  } else {
    g.source = {0, 0, pictureWidth, visibleHeight};
    g.destination = {0, 0, zoomedWidth, clientHeight};
    g.mode = ZoomScrollMode::Vertical;
  }
  const bool horizontal = g.mode == ZoomScrollMode::Both || g.mode == ZoomScrollMode::Horizontal;
  const bool vertical = g.mode == ZoomScrollMode::Both || g.mode == ZoomScrollMode::Vertical;
  // Scrolling is possible only on axes with a bar, up to the picture size minus the shown part.
  g.maxScrollX = horizontal ? std::max(0, pictureWidth - g.source.width) : 0;
  g.maxScrollY = vertical ? std::max(0, pictureHeight - g.source.height) : 0;
  g.scrollX = std::clamp(scrollX, 0, g.maxScrollX);
  g.scrollY = std::clamp(scrollY, 0, g.maxScrollY);
  g.source.left = g.scrollX;
  g.source.top = g.scrollY;
  return g;
}

int ClientToPictureY(const ZoomGeometry& g, int clientY) {
  // With no destination height there is no scale to apply; the scroll offset alone is returned.
  if (g.destination.height <= 0) return g.scrollY;
  // Client y is scaled by the shown source height over its drawn height, then offset by the
  // scroll.
  return static_cast<int>(static_cast<long long>(clientY) * g.source.height / g.destination.height) + g.scrollY;
}

int AutoFitZoom(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return 100;
  // The zoom that fits both ways is the smaller ratio: client 800 × 600 and picture 1600 × 600
  // give 50 and 100, so 50, never below 1.
  const long long byWidth = static_cast<long long>(clientWidth) * 100 / pictureWidth;
  const long long byHeight = static_cast<long long>(clientHeight) * 100 / pictureHeight;
  return static_cast<int>(std::max(1LL, std::min(byWidth, byHeight)));
}

}  // namespace lexi
