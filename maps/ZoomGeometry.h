#pragma once
// Where a zoomed picture goes in a control, without Qt: the part of the
// picture shown (source), where it lands in the client area (destination),
// which scroll bars it needs and the scroll position kept within range.
// Painting, the scroll bars and the conversion of a click back into
// picture rows all read this one computation.
namespace lexi {

struct ZoomRect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const ZoomRect&, const ZoomRect&) = default;
};

enum class ZoomScrollMode { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

struct ZoomGeometry {
  ZoomRect source, destination;
  ZoomScrollMode mode = ZoomScrollMode::None;
  int scrollX = 0, scrollY = 0;  // the position in picture pixels, within range
  // The largest scroll positions: the visible source then ends at the
  // picture's edge.
  int maxScrollX = 0, maxScrollY = 0;
};

// zoom in percent (at least 1); scrollX, scrollY the position asked for.
ZoomGeometry ComputeZoomGeometry(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight, int zoom,
                                 int scrollX, int scrollY);

// The picture row under a client row: y x source height / destination
// height + the vertical scroll position.
int ClientToPictureY(const ZoomGeometry& g, int clientY);

// The zoom that fits the whole picture: the smaller of the two truncated
// ratios, at least 1; 100 for an empty picture.
int AutoFitZoom(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight);

}  // namespace lexi
