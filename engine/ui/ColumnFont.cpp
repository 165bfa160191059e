/*
 * Builds a fixed-pitch font on top of the application's font, asking for the given family first
 * and the column family after it.
 */
#include "engine/ui/ColumnFont.h"

#include <QApplication>
#include <QStringList>

namespace lexi {

QFont ColumnFont(const QString& family, int pointSize) {
  QFont font = QApplication::font();
  QStringList families{family};
  if (family != kColumnFontFamily) families << kColumnFontFamily;
  font.setFamilies(families);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  // Zero or a negative size keeps the application's point size.
  if (pointSize > 0) font.setPointSize(pointSize);
  return font;
}

}  // namespace lexi
