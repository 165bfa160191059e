/*
 * Paints the label's text itself, cut with a trailing ellipsis to the area inside the contents
 * margins and margin(). It reports a minimum width of just that ellipsis, so layouts may shrink
 * it. ShownText and paintEvent use the same rectangle, so ShownText is exactly what is painted.
 */
#include "mainwin/ui/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace lexi {

QSize ElidedLabel::minimumSizeHint() const {
  // Room for the ellipsis alone; the height stays one line's.
  const QSize full = QLabel::minimumSizeHint();
  const QMargins m = contentsMargins();
  const int ellipsis = fontMetrics().horizontalAdvance(QStringLiteral("\u2026"));
  return {ellipsis + m.left() + m.right() + 2 * margin(), full.height()};
}

QRect ElidedLabel::TextRect() const { return contentsRect().adjusted(margin(), margin(), -margin(), -margin()); }

QString ElidedLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, TextRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The frame is drawn first and the text over it, aligned as alignment() says and mirrored in
  // right-to-left layouts.
  drawFrame(&painter);
  style()->drawItemText(&painter, TextRect(), static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                        palette(), isEnabled(), ShownText(), foregroundRole());
}

}  // namespace lexi
