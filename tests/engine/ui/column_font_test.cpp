// The face of texts that line up in columns: a fixed-pitch face whatever
// other fonts the machine has, and a window's own face name kept in front.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "engine/ui/ColumnFont.h"

namespace lexi {
namespace column_font_test {

// The right-most inked column of a text painted in the font.
int InkRight(const QFont& font, const QString& text) {
  QImage image(400, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(2, 28), text);
  }
  int right = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) right = std::max(right, x);
  return right;
}

TEST(ColumnFont, ResolvesToAFixedPitchFaceThatPaintsEveryLetterOneWidth) {
  struct Case {
    QString asked;
  };
  for (const Case& c : {Case{kColumnFontFamily}, Case{"Courier New"}}) {
    SCOPED_TRACE(c.asked.toStdString());
    const QFont font = ColumnFont(c.asked, 10);
    EXPECT_EQ(font.family(), c.asked);
    EXPECT_EQ(font.styleHint(), QFont::Monospace);
    EXPECT_EQ(font.pointSize(), 10);
    const QFontInfo info(font);
    EXPECT_EQ(info.family(), QString(kColumnFontFamily));
    EXPECT_TRUE(info.fixedPitch());
    const QFontMetricsF m(font);
    EXPECT_DOUBLE_EQ(m.horizontalAdvance("iiiiiiii"), m.horizontalAdvance("WWWWWWWW"));
    // Painted: a column of "|" after eight narrow letters stands where it
    // stands after eight wide ones.
    EXPECT_NEAR(InkRight(font, "iiiiiiii|"), InkRight(font, "MMMMMMMM|"), 1);
  }
  // Without a size the application's is kept.
  EXPECT_EQ(ColumnFont().pointSizeF(), QApplication::font().pointSizeF());
}

}  // namespace column_font_test
}  // namespace lexi
