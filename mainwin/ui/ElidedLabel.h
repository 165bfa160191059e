#pragma once
// A one-line panel that keeps its whole text (text(), the tooltip) but may
// be laid out narrower than it: the painted line then ends in "…". The
// panels beside it keep their room whatever text it is given.
#include <QLabel>

namespace lexi {

class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QSize minimumSizeHint() const override;
  // What is painted at the current width.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect TextRect() const;
};

}  // namespace lexi
