/*
 * Paints the on-screen chart and turns mouse drags into zooms and 3-D rotation; it also builds the
 * chart windows' copy button and toggle buttons and wires the 3-D view buttons. A left press
 * records its position and, in Zoom or Rotate mode, starts a drag. Moves then either turn the view
 * relative to the angles at the press, or stretch the dashed band painted over the chart. The
 * release first emits Clicked when the pointer moved at most 3 pixels (Manhattan length), then
 * finishes the drag. Each zoom pushes the state before it onto zoomStack_. ConnectRotationControls
 * captures the caller's sway and random generator by reference, so both must outlive the
 * connections.
 */
#include "maps/ui/ChartView.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "engine/ui/PictureSaving.h"

namespace lexi {

// Without mouse tracking, mouseMoveEvent arrives only while a button is held, which is when
// dragging_ can be true.
ChartView::ChartView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(200, 150);
  setMouseTracking(false);
}

// A mode change cancels any drag in progress and clears the band, so no stale rectangle stays
// painted after the switch.
void ChartView::SetMode(Mode mode) {
  mode_ = mode;
  dragging_ = false;
  band_ = QRect();
  setCursor(mode == Mode::Rotate ? Qt::OpenHandCursor : mode == Mode::Zoom ? Qt::CrossCursor : Qt::ArrowCursor);
  update();
}

// Restores from the front of the stack (the state saved by the first ZoomTo) and then clears it,
// so every zoom since then is undone in one step; with nothing saved it does nothing.
void ChartView::UndoZoom() {
  if (zoomStack_.empty()) return;
  const ZoomState& first = zoomStack_.front();
  chart_.bottom = first.bottom;
  chart_.left = first.left;
  chart_.view.zoom = first.zoom;
  zoomStack_.clear();
  update();
}

QtPicture ChartView::Picture() const { return ChartPicture(chart_, size(), before_); }

void ChartView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  RenderChart(p, QRectF(rect()), chart_, before_);
  // The band is drawn after the chart so it lies on top, normalized so that a drag up or left
  // still gives a rectangle with positive size.
  if (!band_.isNull()) {
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(band_.normalized());
  }
}

void ChartView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // The click is armed in every mode, including None, where no drag starts.
  clickPending_ = true;
  pressAt_ = e->position().toPoint();
  if (mode_ == Mode::None) return;
  dragging_ = true;
  // The angles at the press are the base to which the move handler adds the drag offsets, so a
  // drag never accumulates rounding errors.
  rotation0_ = chart_.view.rotation;
  elevation0_ = chart_.view.elevation;
  if (mode_ == Mode::Rotate) setCursor(Qt::ClosedHandCursor);
}

void ChartView::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  const QPoint at = e->position().toPoint();
  if (mode_ == Mode::Rotate) {
    // Each size is clamped to at least 1 to avoid dividing by zero. Example: width 400 and a drag
    // 100 pixels right gives round(100 / 400 x 100) = 25 added to rotation; dragging upward raises
    // elevation.
    const double w = std::max(1, width()), h = std::max(1, height());
    chart_.view.rotation = rotation0_ + static_cast<int>(std::lround((at.x() - pressAt_.x()) / w * 100));
    chart_.view.elevation = elevation0_ + static_cast<int>(std::lround((pressAt_.y() - at.y()) / h * 100));
  } else {
    // The band runs from the press to the pointer and may have negative size until it is
    // normalized on release.
    band_ = QRect(pressAt_, at);
  }
  update();
}

void ChartView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // Example: a press at (10,10) and a release at (12,11) is 3 apart, so it counts as a click. In
  // Rotate mode such a click still ends the drag and emits RotationDragEnded.
  if (clickPending_ && (e->position().toPoint() - pressAt_).manhattanLength() <= 3) emit Clicked(e->position().toPoint());
  clickPending_ = false;
  if (!dragging_) return;
  dragging_ = false;
  if (mode_ == Mode::Rotate) {
    setCursor(Qt::OpenHandCursor);
    emit RotationDragEnded();
    return;
  }
  // The band is cleared before zooming so the repaint no longer shows it. Only a release left of
  // the press undoes the zoom, so a small drag to the lower right, or one straight down, changes
  // nothing.
  const QRect r = band_.normalized();
  band_ = QRect();
  // A drag to the lower right zooms in; any other drag undoes the zoom.
  if (r.width() > 3 && r.height() > 3 && e->position().x() > pressAt_.x() && e->position().y() > pressAt_.y())
    ZoomTo(r);
  else if (e->position().x() < pressAt_.x())
    UndoZoom();
  update();
}

void ChartView::ZoomTo(const QRect& r) {
  // The state is saved before anything changes so that UndoZoom can return to it.
  zoomStack_.push_back({chart_.bottom, chart_.left, chart_.view.zoom});
  if (chart_.view.on) {
    // A 3-D chart zooms by scale: the factor is how often the band fits into the widget in its
    // tighter direction. Example: widget 800x600 and band 200x100 give min(4, 6) = 4, so zoom 100
    // becomes 400, kept within 1..10000.
    const double factor = std::min(double(width()) / r.width(), double(height()) / r.height());
    chart_.view.zoom = std::clamp(static_cast<int>(std::lround(chart_.view.zoom * factor)), 1, 10000);
    return;
  }
  // A 2-D chart instead takes the band's value range as fixed axis limits. It uses the current
  // layout, mapping each pixel linearly across the plot; y runs from bottom to top because pixel y
  // grows downward. Example: plot from x 50 to 450 over range 0..100, so pixel 150 maps to 25.
  const ChartFrame f = FrameOf(chart_, size());
  auto value = [](double pixel, double from, double to, const AxisRange& range) {
    return range.minimum + (pixel - from) / (to - from) * range.Length();
  };
  const double x0 = value(r.left(), f.plot.left(), f.plot.right(), f.ranges.x);
  const double x1 = value(r.right(), f.plot.left(), f.plot.right(), f.ranges.x);
  const double y0 = value(r.bottom(), f.plot.bottom(), f.plot.top(), f.ranges.y);
  const double y1 = value(r.top(), f.plot.bottom(), f.plot.top(), f.ranges.y);
  // Turning off automatic ranges keeps the renderer from recomputing the limits just set.
  chart_.bottom.automatic = chart_.left.automatic = false;
  chart_.bottom.minimum = x0;
  chart_.bottom.maximum = x1;
  chart_.left.minimum = y0;
  chart_.left.maximum = y1;
}

QToolButton* ChartCopyButton(QWidget* parent, const char* objectName, std::function<QtPicture()> picture) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setText("Copy to clipboard");
  button->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(button);
  // The picture callback runs at each menu action, so what gets copied is the chart as it is at
  // that moment.
  menu->addAction("Copy as bitmap", button, [picture] { CopyAsBitmap(picture()); });
  menu->addAction("Copy as Metafile", button, [picture] { CopyAsMetafile(picture()); });
  button->setMenu(menu);
  return button;
}

void ConnectRotationControls(ChartView* view, QToolButton* zoom, QToolButton* rotate, QToolButton* animate,
                             QTimer* timer, ChartSway& sway, SplitMix64& random) {
  QObject::connect(rotate, &QToolButton::toggled, view, [=](bool on) {
    // Unchecking the other button fires its own handler first. That handler sets the mode from
    // this button, which is already checked, so both end in the same mode.
    if (on) zoom->setChecked(false);
    view->SetMode(on ? ChartView::Mode::Rotate : zoom->isChecked() ? ChartView::Mode::Zoom : ChartView::Mode::None);
  });
  QObject::connect(zoom, &QToolButton::toggled, view, [=](bool on) {
    if (on) rotate->setChecked(false);
    view->SetMode(on ? ChartView::Mode::Zoom : rotate->isChecked() ? ChartView::Mode::Rotate : ChartView::Mode::None);
  });
  QObject::connect(animate, &QToolButton::toggled, view, [=, &sway, &random](bool on) {
    // Turning animation off only stops the timer; the view stays where the sway left it.
    if (!on) {
      timer->stop();
      return;
    }
    sway.Start(view->Chart().view.rotation, view->Chart().view.elevation, random);
    timer->start();
  });
  // After every rotation drag the sway restarts from the new angles, even while the timer is
  // stopped.
  QObject::connect(view, &ChartView::RotationDragEnded, view,
                   [=, &sway, &random] { sway.Start(view->Chart().view.rotation, view->Chart().view.elevation, random); });
}

QToolButton* ChartToggle(QWidget* parent, const QString& text, const char* objectName, bool down) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setObjectName(objectName);
  b->setCheckable(true);
  b->setChecked(down);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

}  // namespace lexi
