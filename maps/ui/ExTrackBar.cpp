/*
 * Each mouse press, move and release is first handled by the slider, so its value already follows
 * the thumb, and is then passed on unchanged through the matching signal.
 */
#include "maps/ui/ExTrackBar.h"

namespace lexi {

TExTrackBar::TExTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void TExTrackBar::mousePressEvent(QMouseEvent* event) {
  QSlider::mousePressEvent(event);
  emit OnMouseDown(event);
}

void TExTrackBar::mouseMoveEvent(QMouseEvent* event) {
  QSlider::mouseMoveEvent(event);
  emit OnMouseMove(event);
}

void TExTrackBar::mouseReleaseEvent(QMouseEvent* event) {
  QSlider::mouseReleaseEvent(event);
  emit OnMouseup(event);
}

}  // namespace lexi
