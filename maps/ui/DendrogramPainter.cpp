/*
 * Paints a prepared DendrogramLayout with QPainter, limited to a horizontal band. Labels and links
 * outside the band are skipped, and the title, axis and note are drawn after them. DrawDendrogram
 * computes the layout at the tree widget's size, returns its label width and drawn cluster lines,
 * and installs a band painter as the widget's picture. DendrogramPicture captures the shared
 * layout, so the picture keeps it alive after DrawDendrogram returns.
 */
#include "maps/ui/DendrogramPainter.h"

#include <QApplication>
#include <QCursor>
#include <QPolygon>
#include <algorithm>

#include "engine/ui/QtText.h"
#include "engine/ui/WaitCursor.h"
#include "maps/FontString.h"
#include "maps/ui/ChartRenderer.h"
#include "maps/ui/ImageZoom.h"

namespace lexi {

namespace dendrogrampainter_impl {

QColor ToColor(Rgb c) { return QColor(c.r, c.g, c.b); }

void DrawText(QPainter& p, const DendrogramText& t, int flags = Qt::AlignLeft | Qt::AlignTop) {
  // TextDontClip lets text run past its rectangle instead of being cut.
  p.drawText(QRect(t.left, t.top, t.width, t.height), flags | Qt::TextDontClip | Qt::TextSingleLine,
             ToQString(t.text));
}

// An inclusive overlap test. For example, a band from 100 to 199 takes a link spanning 190 to 250
// but skips one spanning 200 to 300.
bool Crosses(int top, int bottom, const QRect& band) { return bottom >= band.top() && top <= band.bottom(); }

void PaintLabels(QPainter& p, const DendrogramLayout& layout, const QRect& band) {
  const QFont normal = ToQFont(FontSpec::Arial(layout.fontSize, false));
  const QFont bold = ToQFont(FontSpec::Arial(layout.fontSize, true));
  // Labels go down the rows in order: skip to the first one in the band.
  auto it = std::lower_bound(layout.labels.begin(), layout.labels.end(), band.top(),
                             [](const DendrogramLabel& l, int top) { return l.top + l.height < top; });
  // The search needs labels sorted by top. With band top 100, a label at top 80 and height 20 is
  // still drawn, because its bottom touches the band. The loop stops at the first label starting
  // below the band.
  for (; it != layout.labels.end() && it->top <= band.bottom(); ++it) {
    p.setFont(it->bold ? bold : normal);
    p.setPen(ToColor(it->color));
    p.drawText(QRect(it->left, it->top, it->width, it->height),
               Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, ToQString(it->text));
  }
}

void PaintLinks(QPainter& p, const DendrogramLayout& layout, const QRect& band) {
  for (const DendrogramLink& link : layout.links) {
    if (!Crosses(link.Top(), link.Bottom(), band)) continue;
    p.setPen(DendrogramLinkPen(link));
    QPolygon line;
    for (const DendrogramPoint& pt : link.points) line << QPoint(pt.x, pt.y);
    p.drawPolyline(line);
  }
}

void PaintAxis(QPainter& p, const DendrogramLayout& layout, const DendrogramAxis& axis) {
  p.setPen(QPen(Qt::black, 1));
  p.setFont(ToQFont(FontSpec::Arial(layout.fontSize, false)));
  p.drawLine(axis.left, axis.y, axis.right, axis.y);
  // Tick i is labelled with tickLabels[i].
  for (size_t i = 0; i < axis.tickX.size(); ++i) {
    p.drawLine(axis.tickX[i], axis.y, axis.tickX[i], axis.y + axis.tickLength);
    DrawText(p, axis.tickLabels[i]);
  }
}

}  // namespace dendrogrampainter_impl

QPen DendrogramLinkPen(const DendrogramLink& link) {
  return QPen(dendrogrampainter_impl::ToColor(link.color), link.penWidth, link.dotted ? Qt::DotLine : Qt::SolidLine,
              Qt::FlatCap, Qt::MiterJoin);
}

void PaintDendrogram(QPainter& painter, const DendrogramLayout& layout, const QRect& band) {
  using namespace dendrogrampainter_impl;
  // save and restore leave the caller's painter state as it was.
  painter.save();
  // Antialiasing is off for lines and on for text.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.fillRect(band, Qt::white);
  PaintLabels(painter, layout, band);
  PaintLinks(painter, layout, band);
  painter.setPen(Qt::black);
  painter.setFont(ToQFont(FontSpec::Arial(layout.fontSize, true)));
  if (layout.title) DrawText(painter, *layout.title);
  if (layout.axis) PaintAxis(painter, layout, *layout.axis);
  // Pen and font are set again because PaintAxis changes them.
  if (layout.note) {
    painter.setPen(Qt::black);
    painter.setFont(ToQFont(FontSpec::Arial(layout.fontSize, true)));
    DrawText(painter, *layout.note);
  }
  painter.restore();
}

QtPicture DendrogramPicture(std::shared_ptr<const DendrogramLayout> layout) {
  const QSize size(layout->width, layout->height);
  return PictureOfPainter(size, [layout](QPainter& painter, const QRect& band) { PaintDendrogram(painter, *layout, band); });
}

std::shared_ptr<const DendrogramLayout> DrawDendrogram(TImageZoom& tree, const std::vector<std::string>& clusterFileLines,
                                                       const std::vector<std::string>& stepLines,
                                                       const std::vector<ClusterListEntry>& clusterList,
                                                       DendrogramOptions options, int& labelWidth,
                                                       std::vector<std::string>& drawnClusterLines, std::string& error) {
  options.controlWidth = tree.width();
  options.controlHeight = tree.height();
  const QtTextMeasurer arial;
  // The wait cursor shows only while the layout is computed.
  auto layout = [&] {
    const WaitCursor hourglass;
    return LayoutDendrogram(clusterFileLines, stepLines, clusterList, options, arial, error);
  }();
  // On failure the tree keeps its old picture, and error is left as LayoutDendrogram set it.
  if (!layout) return nullptr;
  auto shared = std::make_shared<const DendrogramLayout>(std::move(*layout));
  labelWidth = shared->labelWidth;
  drawnClusterLines = shared->drawnClusterLines;
  tree.SetScrollBar(true);
  tree.SetPicture(DendrogramPicture(shared));
  tree.setVisible(true);
  return shared;
}

}  // namespace lexi
