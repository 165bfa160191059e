#pragma once
// A picture shown at a zoom percentage, with its own scroll bars when the
// zoomed picture is larger than the control, an automatic fit and an
// optional transparent drawing. The picture is an image or a painter of
// bands (the dendrogram's), so only the visible part is ever painted.
// Where everything lands comes from ComputeZoomGeometry (maps/).
#include <QAbstractScrollArea>
#include <QMenu>
#include <QPointer>

#include "engine/ui/Pictures.h"
#include "maps/ZoomGeometry.h"


namespace lexi {

class TImageZoom : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TImageZoom(QWidget* parent = nullptr);

  const QtPicture& Picture() const { return picture_; }
  void SetPicture(QtPicture picture);

  int Zoom() const { return zoom_; }
  // A new zoom switches AutoFit off.
  void SetZoom(int percent);
  bool AutoFit() const { return autoFit_; }
  // On: scroll bars hidden, position (0, 0), the zoom that fits the picture.
  void SetAutoFit(bool on);
  bool ScrollBar() const { return scrollBar_; }
  void SetScrollBar(bool on);
  // Leaves out the image's transparent colour (its bottom-left pixel) and
  // does not fill a painted picture with white.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);
  void SetPopupMenu(QMenu* menu) { popup_ = menu; }

  // Where the picture is now; the scroll position in picture pixels.
  ZoomGeometry Geometry() const;
  int ClientToPictureY(int clientY) const;
  void ScrollTo(int x, int y);

 signals:
  // Raised after the picture is painted, before the rest of the client
  // area is filled (the painter draws in client coordinates).
  void painted(QPainter& painter);
  void mousePressed(QMouseEvent* event);
  void mouseMoved(QMouseEvent* event);
  void mouseReleased(QMouseEvent* event);
  void clicked();
  void doubleClicked();
  void resized();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void scrollContentsBy(int, int) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void contextMenuEvent(QContextMenuEvent*) override;

 private:
  void UpdateScrollBars();
  void PageStep(int action, bool horizontal);

  QtPicture picture_;
  int zoom_ = 100;
  bool autoFit_ = false, scrollBar_ = false, transparent_ = false;
  int scrollX_ = 0, scrollY_ = 0;
  bool updating_ = false;  // scroll-bar changes made here do not move the position again
  bool pressed_ = false;
  QPointer<QMenu> popup_;
};

}  // namespace lexi
