#pragma once
// Checks on what a chart paints, read from a paint recorder: the scale
// labels beside an axis and the texts that must lie inside the picture.
#include <QPainter>
#include <QRectF>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "maps/ui/ChartRenderer.h"
#include "tests/support/PaintRecorder.h"

namespace lexi::test {

// The chart painted into a recorder, at the recorder's size.
inline void PaintChart(const ChartModel& chart, PaintRecorder& painted) {
  QPainter p(&painted);
  RenderChart(p, QRectF(0, 0, painted.width(), painted.height()), chart);
}

// The painted texts that read as numbers.
inline std::vector<PaintedText> NumberTexts(const PaintRecorder& painted) {
  std::vector<PaintedText> out;
  for (const PaintedText& t : painted.texts) {
    bool ok = false;
    QString(t.text).remove('%').toDouble(&ok);
    if (ok) out.push_back(t);
  }
  return out;
}

// The first painted text equal to text, or null.
inline const PaintedText* FindText(const PaintRecorder& painted, const std::string& text) {
  for (const PaintedText& t : painted.texts)
    if (t.text.toStdString() == text) return &t;
  return nullptr;
}

inline void ExpectInside(const PaintRecorder& painted, const std::string& text, QSize size) {
  const PaintedText* t = FindText(painted, text);
  ASSERT_NE(t, nullptr) << "\"" << text << "\" not painted";
  const QRectF picture(QPointF(0, 0), QSizeF(size));
  EXPECT_TRUE(picture.adjusted(-0.5, -0.5, 0.5, 0.5).contains(t->rect))
      << "\"" << text << "\" at " << t->rect.x() << "," << t->rect.y() << " " << t->rect.width() << "x"
      << t->rect.height();
}

}  // namespace lexi::test
