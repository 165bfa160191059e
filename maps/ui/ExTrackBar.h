#pragma once
// A track bar whose mouse presses, moves and releases reach the form, so a
// change can wait until the thumb is let go.
#include <QSlider>

namespace lexi {

class TExTrackBar : public QSlider {
  Q_OBJECT
 public:
  explicit TExTrackBar(QWidget* parent = nullptr);

 signals:
  void OnMouseDown(QMouseEvent* event);
  void OnMouseMove(QMouseEvent* event);
  void OnMouseup(QMouseEvent* event);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace lexi
