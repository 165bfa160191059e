/*
 * Shows a QtPicture (an image or a band painter) in a QAbstractScrollArea at a zoom percentage,
 * taking every placement from ComputeZoomGeometry, which is fed the viewport size, the picture
 * size, the zoom and the scroll position in picture pixels. Each setter changes that state and
 * calls UpdateScrollBars, which takes the scroll position from the geometry, sets the bars' ranges
 * and page steps, and repaints. scrollContentsBy reads the bars' positions back into the state.
 * paintEvent draws the visible source rectangle into the destination, raises painted, then fills
 * the rest with the button colour. Mouse events go out as signals; clicked needs a left press and
 * a release inside the viewport.
 */
#include "maps/ui/ImageZoom.h"

#include <QBitmap>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

namespace lexi {

namespace imagezoom_impl {

// ZoomRect and QRect both take left, top, width and height in that order.
QRect ToQRect(const ZoomRect& r) { return QRect(r.left, r.top, r.width, r.height); }

}  // namespace imagezoom_impl

TImageZoom::TImageZoom(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The paint covers every pixel: no background erase before it.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  resize(105, 105);
  // The range is in picture pixels, so one line step moves one picture pixel. Page actions are
  // also sent to PageStep.
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    bar->setSingleStep(1);
    const bool horizontal = bar == horizontalScrollBar();
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, horizontal](int action) { PageStep(action, horizontal); });
  }
}

void TImageZoom::SetPicture(QtPicture picture) {
  picture_ = std::move(picture);
  UpdateScrollBars();
}

void TImageZoom::SetZoom(int percent) {
  // A zero or negative percent becomes 1. The same zoom returns before AutoFit is switched off.
  percent = std::max(1, percent);
  if (percent == zoom_) return;
  zoom_ = percent;
  autoFit_ = false;
  UpdateScrollBars();
}

void TImageZoom::SetAutoFit(bool on) {
  autoFit_ = on;
  if (!on) {
    UpdateScrollBars();
    return;
  }
  // Hiding the bars resizes the client, which would show them again before
  // the new zoom is known.
  updating_ = true;
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  updating_ = false;
  // The fitting zoom is measured on the client after the bars are hidden, so it covers the full
  // viewport.
  scrollX_ = scrollY_ = 0;
  zoom_ = AutoFitZoom(viewport()->width(), viewport()->height(), picture_.size.width(), picture_.size.height());
  viewport()->update();
}

void TImageZoom::SetScrollBar(bool on) {
  if (on == scrollBar_) return;
  scrollBar_ = on;
  UpdateScrollBars();
}

void TImageZoom::SetTransparent(bool on) {
  transparent_ = on;
  viewport()->update();
}

ZoomGeometry TImageZoom::Geometry() const {
  return ComputeZoomGeometry(viewport()->width(), viewport()->height(), picture_.size.width(),
                             picture_.size.height(), zoom_, scrollX_, scrollY_);
}

int TImageZoom::ClientToPictureY(int clientY) const { return ::lexi::ClientToPictureY(Geometry(), clientY); }

void TImageZoom::ScrollTo(int x, int y) {
  scrollX_ = x;
  scrollY_ = y;
  UpdateScrollBars();
}

// Qt's scroll range runs to the last position at which a whole page still
// shows: 0..picture - visible source, the page being the visible source.
void TImageZoom::UpdateScrollBars() {
  // Setting ranges, values or policies can call resizeEvent and scrollContentsBy, which would come
  // back here.
  if (updating_) return;
  updating_ = true;
  // Showing or hiding a bar changes the client size: settle on it. Setting
  // a policy lays the bars out at once (a range change alone would wait
  // for the event loop).
  const Qt::ScrollBarPolicy policy = scrollBar_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  // At most three rounds. For example, showing the horizontal bar shortens the client, which may
  // make the vertical bar needed, which narrows it again. The loop stops once the ranges and the
  // visible source no longer change.
  for (int round = 0; round < 3; ++round) {
    const ZoomGeometry g = Geometry();
    // The stored position is replaced by the geometry's, so the bars and the paint use the same
    // values.
    scrollX_ = g.scrollX;
    scrollY_ = g.scrollY;
    horizontalScrollBar()->setRange(0, g.maxScrollX);
    verticalScrollBar()->setRange(0, g.maxScrollY);
    // A geometry with no visible source still gets a page step of 1.
    horizontalScrollBar()->setPageStep(std::max(1, g.source.width));
    verticalScrollBar()->setPageStep(std::max(1, g.source.height));
    horizontalScrollBar()->setValue(scrollX_);
    verticalScrollBar()->setValue(scrollY_);
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    const ZoomGeometry after = Geometry();
    if (after.maxScrollX == g.maxScrollX && after.maxScrollY == g.maxScrollY &&
        after.source.width == g.source.width && after.source.height == g.source.height) {
      break;
    }
  }
  updating_ = false;
  viewport()->update();
}

// A page moves by half the client extent; the rest of the actions are the
// bar's own (line 1, top, bottom, thumb). The bar keeps the position in range.
void TImageZoom::PageStep(int action, bool horizontal) {
  QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
  // Example: a viewport 400 pixels wide makes a page move of 200 added to or taken from the bar's
  // value. Every other action is left to the bar.
  const int half = (horizontal ? viewport()->width() : viewport()->height()) / 2;
  if (action == QAbstractSlider::SliderPageStepAdd) bar->setSliderPosition(bar->value() + half);
  if (action == QAbstractSlider::SliderPageStepSub) bar->setSliderPosition(bar->value() - half);
}

void TImageZoom::scrollContentsBy(int, int) {
  // While UpdateScrollBars sets the bars, the position is already its own.
  if (updating_) return;
  scrollX_ = horizontalScrollBar()->value();
  scrollY_ = verticalScrollBar()->value();
  viewport()->update();
}

void TImageZoom::paintEvent(QPaintEvent*) {
  using namespace imagezoom_impl;
  QPainter painter(viewport());
  const ZoomGeometry g = Geometry();
  const QRect destination = ToQRect(g.destination);
  // The source is cut to the picture's bounds, so no pixel outside the image is read.
  const QRect source = ToQRect(g.source).intersected(QRect(QPoint(0, 0), picture_.size));
  if (!source.isEmpty() && !destination.isEmpty()) {
    if (!picture_.image.isNull()) {
      if (transparent_) {
        // Only the visible part is copied. Pixels of the whole image's bottom-left colour are
        // masked out of it.
        QPixmap pixmap = QPixmap::fromImage(picture_.image.copy(source));
        const QColor key = picture_.image.pixelColor(0, picture_.image.height() - 1);
        pixmap.setMask(pixmap.createMaskFromColor(key, Qt::MaskInColor));
        painter.drawPixmap(destination, pixmap);
      } else {
        painter.drawImage(destination, picture_.image, source);
      }
    } else if (picture_.paint) {
      // The painter is clipped to the destination and then transformed, so the callback draws in
      // picture coordinates. Example: a 200-pixel source shown 400 wide scales by 2 after moving
      // to the destination and back by the source's origin.
      painter.save();
      painter.setClipRect(destination);
      if (!transparent_) painter.fillRect(destination, Qt::white);
      painter.translate(destination.left(), destination.top());
      painter.scale(double(g.destination.width) / g.source.width, double(g.destination.height) / g.source.height);
      painter.translate(-g.source.left, -g.source.top);
      picture_.paint(painter, source);
      painter.restore();
    }
  }
  // Handlers get the painter in client coordinates after the restore. Anything they draw outside
  // the destination is covered by the fill that follows.
  emit painted(painter);
  const QRegion rest = QRegion(viewport()->rect()).subtracted(QRegion(destination));
  for (const QRect& r : rest) painter.fillRect(r, palette().color(QPalette::Button));
}

void TImageZoom::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  emit resized();
}

void TImageZoom::mousePressEvent(QMouseEvent* event) {
  // Only a left press arms clicked; pressed_ is cleared on every release.
  pressed_ = event->button() == Qt::LeftButton;
  emit mousePressed(event);
}

void TImageZoom::mouseMoveEvent(QMouseEvent* event) { emit mouseMoved(event); }

void TImageZoom::mouseReleaseEvent(QMouseEvent* event) {
  emit mouseReleased(event);
  if (pressed_ && event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint())) {
    emit clicked();
  }
  pressed_ = false;
}

void TImageZoom::mouseDoubleClickEvent(QMouseEvent* event) {
  emit doubleClicked();
  // Accepted, so the double click is not passed on to the parent.
  event->accept();
}

void TImageZoom::contextMenuEvent(QContextMenuEvent* event) {
  // popup_ is a QPointer, so a menu that has been deleted reads as null and nothing pops up.
  if (popup_) popup_->popup(event->globalPos());
}

}  // namespace lexi
