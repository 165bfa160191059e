#pragma once
// The chart on screen: paints a ChartModel through the one renderer, zooms
// to a dragged rectangle (undone by UndoZoom), and in rotate mode turns a
// 3-D chart by dragging: rotation := rotation at the press + round((x - x
// at press) / width x 100), elevation := elevation at the press +
// round((y at press - y) / height x 100). A press and release in place is
// a click in every mode.
#include <QPoint>
#include <QRect>
#include <QToolButton>
#include <QWidget>
class QTimer;
#include <functional>
#include <vector>

#include "engine/Sampling.h"
#include "maps/ChartAnimation.h"
#include "maps/ChartModel.h"
#include "maps/ui/ChartRenderer.h"

namespace lexi {

class ChartView : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { None, Zoom, Rotate };

  explicit ChartView(QWidget* parent = nullptr);

  ChartModel& Chart() { return chart_; }
  const ChartModel& Chart() const { return chart_; }
  void SetBeforeSeries(BeforeSeries hook) { before_ = std::move(hook); }
  void SetMode(Mode mode);
  Mode CurrentMode() const { return mode_; }
  bool Dragging() const { return dragging_; }
  // Restores the axes (2-D) or the zoom (3-D) from before the first zoom.
  void UndoZoom();
  bool Zoomed() const { return !zoomStack_.empty(); }
  // The chart as a picture of the view's size.
  QtPicture Picture() const;

 signals:
  // A rotation drag ended: the view it left is the new start view.
  void RotationDragEnded();
  // The left button was pressed and released without moving (a click).
  void Clicked(QPoint at);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  struct ZoomState {
    ChartAxis bottom, left;
    int zoom = 100;
  };
  void ZoomTo(const QRect& r);

  ChartModel chart_;
  BeforeSeries before_;
  Mode mode_ = Mode::None;
  bool dragging_ = false;
  bool clickPending_ = false;
  QPoint pressAt_;
  QRect band_;
  int rotation0_ = 0, elevation0_ = 0;
  std::vector<ZoomState> zoomStack_;
};

// A checkable tool button of the chart windows' side columns.
QToolButton* ChartToggle(QWidget* parent, const QString& text, const char* objectName, bool down);

// The "Copy to clipboard" button of the chart windows: its menu copies the
// picture as a bitmap or as a metafile (SVG).
QToolButton* ChartCopyButton(QWidget* parent, const char* objectName, std::function<QtPicture()> picture);

// The 3-D view buttons of the map windows: "Rotate" and "Zoom In" exclude
// each other; "Animated rotation" starts the sway from the view as it is and
// runs the timer (off stops it); the end of a rotation drag makes its view
// the sway's start.
void ConnectRotationControls(ChartView* view, QToolButton* zoom, QToolButton* rotate, QToolButton* animate,
                             QTimer* timer, ChartSway& sway, SplitMix64& random);

}  // namespace lexi
