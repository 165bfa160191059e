#include "maps/ui/ChartRenderer.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "engine/ui/PlatformPalette.h"
#include "engine/ui/QtText.h"

namespace lexi {

namespace chartrenderer_impl {

constexpr int kMaxTicks = 1000;

QColor PointColor(const ChartSeries& s, const ChartPoint& p) {
  return ToQColor(p.color == kSeriesColor ? s.color : p.color);
}

Qt::PenStyle QtPenStyle(PenStyle s) {
  switch (s) {
    case PenStyle::Solid: return Qt::SolidLine;
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case PenStyle::Clear: return Qt::NoPen;
  }
  return Qt::SolidLine;
}

void DrawMarker(QPainter& p, QPointF at, const ChartMarker& m, const QColor& color) {
  const double h = std::max(1, m.size) / 2.0;
  p.setPen(QPen(color.darker(150), 1));
  p.setBrush(color);
  if (m.shadow) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRect(QRectF(at.x() - h + 2, at.y() - h + 2, 2 * h, 2 * h));
    p.restore();
  }
  switch (m.style) {
    case MarkerStyle::Square: p.drawRect(QRectF(at.x() - h, at.y() - h, 2 * h, 2 * h)); break;
    case MarkerStyle::Circle:
      // Whole pixels let the raster engine draw the circle without a path.
      p.drawEllipse(QRect(static_cast<int>(std::lround(at.x() - h)), static_cast<int>(std::lround(at.y() - h)),
                          static_cast<int>(2 * h), static_cast<int>(2 * h)));
      break;
    case MarkerStyle::Triangle:
      p.drawPolygon(QPolygonF({QPointF(at.x(), at.y() - h), QPointF(at.x() + h, at.y() + h), QPointF(at.x() - h, at.y() + h)}));
      break;
    case MarkerStyle::DownTriangle:
      p.drawPolygon(QPolygonF({QPointF(at.x() - h, at.y() - h), QPointF(at.x() + h, at.y() - h), QPointF(at.x(), at.y() + h)}));
      break;
    case MarkerStyle::Cross:
      p.setPen(QPen(color, 1));
      p.drawLine(QPointF(at.x() - h, at.y()), QPointF(at.x() + h, at.y()));
      p.drawLine(QPointF(at.x(), at.y() - h), QPointF(at.x(), at.y() + h));
      break;
    case MarkerStyle::DiagonalCross:
      p.setPen(QPen(color, 1));
      p.drawLine(QPointF(at.x() - h, at.y() - h), QPointF(at.x() + h, at.y() + h));
      p.drawLine(QPointF(at.x() - h, at.y() + h), QPointF(at.x() + h, at.y() - h));
      break;
    case MarkerStyle::Diamond:
      p.drawPolygon(QPolygonF({QPointF(at.x(), at.y() - h), QPointF(at.x() + h, at.y()), QPointF(at.x(), at.y() + h),
                               QPointF(at.x() - h, at.y())}));
      break;
    case MarkerStyle::SmallDot: p.drawEllipse(at, 1.0, 1.0); break;
  }
}

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Labels at their arrow length above their points: background, frame,
// text. The painter's state is set once for the series, not per label.
void DrawLabels(QPainter& p, const ChartSeries& s, const std::vector<QPointF>& at) {
  const ChartLabels& l = s.labels;
  const QFont font = ToQFont(l.font);
  const QFontMetricsF metrics(font, p.device());
  const double h = metrics.height() + 2, ascent = metrics.ascent();
  const QPen arrow(ToQColor(s.color), 1);
  const QPen frame = l.frame ? QPen(Qt::black, 1) : QPen(Qt::NoPen);
  const QBrush fill = l.transparent ? QBrush(Qt::NoBrush) : QBrush(ToQColor(l.background));
  const QPen text(ToQColor(l.font.color));
  const bool box = l.frame || !l.transparent;
  p.setFont(font);
  for (size_t i = 0; i < at.size(); ++i) {
    const std::string& label = s.points[i].label;
    if (Blank(label)) continue;
    const QString q = ToQString(label);
    const double w = metrics.horizontalAdvance(q) + 4;
    const QRectF r(at[i].x() - w / 2, at[i].y() - l.arrowLength - h, w, h);
    if (l.arrowLength > 0) {
      p.setPen(arrow);
      p.drawLine(at[i], QPointF(at[i].x(), r.bottom()));
    }
    if (box) {
      p.setPen(frame);
      p.setBrush(fill);
      p.drawRect(r);
    }
    p.setPen(text);
    p.drawText(QPointF(r.left() + 2, r.top() + 1 + ascent), q);
  }
}

void DrawLabelsAndMarks(QPainter& p, const ChartSeries& s, const std::vector<QPointF>& at) {
  if (s.marker.visible)
    for (size_t i = 0; i < at.size(); ++i) DrawMarker(p, at[i], s.marker, PointColor(s, s.points[i]));
  if (s.labels.visible) DrawLabels(p, s, at);
}

void DrawTitle(QPainter& p, const QRectF& area, const ChartModel& chart) {
  if (!chart.title.visible || chart.title.lines.empty()) return;
  const QFont font = ToQFont(chart.title.font);
  const QFontMetricsF m(font, p.device());
  p.setFont(font);
  p.setPen(ToQColor(chart.title.font.color));
  double y = area.top() + std::max(4.0, std::min(area.width(), area.height()) * 0.03);
  for (const std::string& line : chart.title.lines) {
    p.drawText(QRectF(area.left(), y, area.width(), m.height()), Qt::AlignHCenter | Qt::AlignTop, ToQString(line));
    y += m.height();
  }
}

// Ticks, grid, tick labels and titles of the left and bottom axes.
void DrawAxes2D(QPainter& p, const ChartFrame& f, const ChartModel& chart, bool horizontalBars, bool verticalBars) {
  const QRectF& r = f.plot;
  if (chart.walls.visible) {
    p.setPen(chart.walls.backWallPen ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
    p.setBrush(chart.walls.transparent ? QBrush(Qt::NoBrush) : QBrush(QColor(0xF8, 0xF8, 0xF8)));
    p.drawRect(r);
  }
  const QFont labelFont = ToQFont(chart.left.titleFont);
  const QFontMetricsF m(labelFont, p.device());
  p.setFont(labelFont);
  auto ticks = [&](const ChartAxis& axis, const AxisRange& range, bool vertical, bool categories) {
    const double step = categories ? 1 : TickStep(axis, range);
    double v = categories ? 0 : std::ceil(range.minimum / step - 1e-9) * step;
    for (int n = 0; n < kMaxTicks && v <= range.maximum + step * 1e-9; ++n, v += step) {
      const QPointF at = vertical ? f.Map(f.ranges.x.minimum, v) : f.Map(v, f.ranges.y.minimum);
      if (axis.grid && !categories) {
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0, QtPenStyle(axis.gridStyle)));
        if (vertical)
          p.drawLine(QPointF(r.left(), at.y()), QPointF(r.right(), at.y()));
        else
          p.drawLine(QPointF(at.x(), r.top()), QPointF(at.x(), r.bottom()));
      }
      p.setPen(Qt::black);
      if (categories) continue;
      const QString text = ToQString(FormatAxisValue(axis.labelFormat, std::fabs(v) < step * 1e-9 ? 0 : v));
      if (vertical) {
        p.drawLine(QPointF(r.left() - 3, at.y()), QPointF(r.left(), at.y()));
        p.drawText(QRectF(r.left() - 4 - m.horizontalAdvance(text), at.y() - m.height() / 2,
                          m.horizontalAdvance(text), m.height()),
                   Qt::AlignRight | Qt::AlignVCenter, text);
      } else {
        p.drawLine(QPointF(at.x(), r.bottom()), QPointF(at.x(), r.bottom() + 3));
        const double w = m.horizontalAdvance(text);
        p.drawText(QRectF(at.x() - w / 2, r.bottom() + 3, w, m.height()), Qt::AlignCenter, text);
      }
    }
  };
  ticks(chart.left, f.ranges.y, true, horizontalBars);
  ticks(chart.bottom, f.ranges.x, false, verticalBars);
  p.setPen(Qt::black);
  p.drawLine(r.bottomLeft(), r.topLeft());
  p.drawLine(r.bottomLeft(), r.bottomRight());
  // Axis titles: the bottom one under the labels, the left one turned.
  const QFont bottomFont = ToQFont(chart.bottom.titleFont);
  const QFontMetricsF bm(bottomFont, p.device());
  p.setFont(bottomFont);
  double y = r.bottom() + 3 + m.height();
  for (const std::string& line : chart.bottom.titleLines) {
    p.drawText(QRectF(r.left(), y, r.width(), bm.height()), Qt::AlignHCenter, ToQString(line));
    y += bm.height();
  }
  const QFont leftFont = ToQFont(chart.left.titleFont);
  const QFontMetricsF lm(leftFont, p.device());
  p.save();
  p.setFont(leftFont);
  p.translate(std::max(0.0, r.left() - 8 - lm.height() * static_cast<double>(chart.left.titleLines.size()) -
                                 m.horizontalAdvance(QStringLiteral("-0.000"))),
              r.center().y());
  p.rotate(-90);
  double x = 0;
  for (const std::string& line : chart.left.titleLines) {
    p.drawText(QRectF(-r.height() / 2, x, r.height(), lm.height()), Qt::AlignHCenter, ToQString(line));
    x += lm.height();
  }
  p.restore();
}

// The bars (inside the plot's clip), or the categories' texts beside the
// axis (outside it, in the margin the layout keeps for them).
void DrawBars(QPainter& p, const ChartFrame& f, const ChartModel& chart, bool horizontal, bool categoryTexts) {
  std::vector<const ChartSeries*> bars;
  for (const ChartSeries& s : chart.series)
    if (s.visible && (s.kind == SeriesKind::BarsVertical || s.kind == SeriesKind::BarsHorizontal)) bars.push_back(&s);
  const double slot = 0.8 / static_cast<double>(bars.size());
  const QFont font = ToQFont(chart.left.titleFont);
  const QFontMetricsF m(font, p.device());
  for (size_t k = 0; k < bars.size(); ++k) {
    const ChartSeries& s = *bars[k];
    for (size_t i = 0; i < s.points.size(); ++i) {
      const ChartPoint& pt = s.points[i];
      const double c0 = static_cast<double>(i) - 0.4 + slot * static_cast<double>(k), c1 = c0 + slot;
      const QPointF a = horizontal ? f.Map(0, c0) : f.Map(c0, 0);
      const QPointF b = horizontal ? f.Map(pt.y, c1) : f.Map(c1, pt.y);
      if (!categoryTexts) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(PointColor(s, pt));
        p.drawRect(QRectF(a, b).normalized());
        continue;
      }
      if (k != 0 || Blank(pt.label)) continue;
      // The category's text beside its place on the axis.
      p.setFont(font);
      const QString text = ToQString(pt.label);
      const QPointF mid = horizontal ? f.Map(f.ranges.x.minimum, static_cast<double>(i))
                                     : f.Map(static_cast<double>(i), f.ranges.y.minimum);
      const double w = m.horizontalAdvance(text);
      if (horizontal)
        p.drawText(QRectF(mid.x() - 4 - w, mid.y() - m.height() / 2, w, m.height()), Qt::AlignRight | Qt::AlignVCenter, text);
      else
        p.drawText(QRectF(mid.x() - w / 2, mid.y() + 3, w, m.height()), Qt::AlignCenter, text);
    }
  }
}

void DrawPoints2D(QPainter& p, const ChartFrame& f, const ChartSeries& s) {
  std::vector<QPointF> at;
  at.reserve(s.points.size());
  for (const ChartPoint& pt : s.points) at.push_back(f.Map(pt.x, pt.y));
  if (s.baseLine && at.size() > 1) {
    p.setPen(QPen(ToQColor(s.color), 1));
    p.drawPolyline(at.data(), static_cast<int>(at.size()));
  }
  if (s.kind == SeriesKind::Lines) {
    p.setPen(QPen(ToQColor(s.color), 1));
    for (size_t i = 0; i + 1 < at.size(); i += 2) p.drawLine(at[i], at[i + 1]);
  }
  DrawLabelsAndMarks(p, s, at);
}

// The three walls of the 3-D box: back, left and bottom.
void DrawWalls(QPainter& p, const Projection3D& proj, const ChartWalls& walls) {
  auto corner = [&](double u, double v, double w) {
    const ProjectedPoint q = proj.ProjectUnit(u, v, w);
    return QPointF(q.x, q.y);
  };
  const QPolygonF back({corner(-0.5, -0.5, 0.5), corner(0.5, -0.5, 0.5), corner(0.5, 0.5, 0.5), corner(-0.5, 0.5, 0.5)});
  const QPolygonF left({corner(-0.5, -0.5, -0.5), corner(-0.5, -0.5, 0.5), corner(-0.5, 0.5, 0.5), corner(-0.5, 0.5, -0.5)});
  const QPolygonF bottom({corner(-0.5, -0.5, -0.5), corner(0.5, -0.5, -0.5), corner(0.5, -0.5, 0.5), corner(-0.5, -0.5, 0.5)});
  const QColor face(0xF8, 0xF8, 0xF8);
  const QColor shade = walls.dark3D ? face.darker(115) : face;
  auto wall = [&](const QPolygonF& poly, const QColor& fill, bool pen) {
    p.setPen(pen ? QPen(Qt::black, 1) : QPen(QColor(0xA0, 0xA0, 0xA0), 1));
    p.setBrush(walls.transparent ? QBrush(Qt::NoBrush) : QBrush(fill));
    p.drawPolygon(poly);
  };
  wall(left, shade, false);
  wall(bottom, shade, false);
  wall(back, face, walls.backWallPen);
}

void Draw3D(QPainter& p, const ChartFrame& f, const ChartModel& chart) {
  const Projection3D proj(chart.view, {f.plot.left(), f.plot.top(), f.plot.width(), f.plot.height()}, f.ranges);
  if (chart.walls.visible) {
    DrawWalls(p, proj, chart.walls);
    if (chart.walls.clip) {
      QRectF box;
      for (double u : {-0.5, 0.5})
        for (double v : {-0.5, 0.5})
          for (double w : {-0.5, 0.5}) {
            const ProjectedPoint q = proj.ProjectUnit(u, v, w);
            box = box.isNull() ? QRectF(q.x, q.y, 0.001, 0.001) : box.united(QRectF(q.x, q.y, 0.001, 0.001));
          }
      p.setClipRect(box, Qt::IntersectClip);
    }
  }
  for (const ChartSeries& s : chart.series) {
    if (!s.visible || s.points.empty()) continue;
    std::vector<QPointF> at;
    std::vector<double> depth;
    at.reserve(s.points.size());
    for (const ChartPoint& pt : s.points) {
      const ProjectedPoint q = proj.Project(pt.x, pt.y, pt.z);
      at.emplace_back(q.x, q.y);
      depth.push_back(q.depth);
    }
    if (s.kind == SeriesKind::Lines) {
      p.setPen(QPen(ToQColor(s.color), 1));
      for (size_t i = 0; i + 1 < at.size(); i += 2) p.drawLine(at[i], at[i + 1]);
      continue;
    }
    if (s.baseLine && at.size() > 1) {
      p.setPen(QPen(ToQColor(s.color), 1));
      p.drawPolyline(at.data(), static_cast<int>(at.size()));
    }
    // Far points first, so near ones cover them.
    std::vector<size_t> order(at.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth[a] > depth[b]; });
    ChartSeries sorted = s;
    std::vector<QPointF> sortedAt;
    sortedAt.reserve(at.size());
    for (size_t k = 0; k < order.size(); ++k) {
      sorted.points[k] = s.points[order[k]];
      sortedAt.push_back(at[order[k]]);
    }
    DrawLabelsAndMarks(p, sorted, sortedAt);
  }
}

void DrawLegend(QPainter& p, const QRectF& area, const ChartModel& chart) {
  if (!chart.legend.visible) return;
  const QFont font = ToQFont(chart.left.titleFont);
  const QFontMetricsF m(font, p.device());
  double w = 0;
  int n = 0;
  for (const ChartSeries& s : chart.series)
    if (s.visible) w = std::max(w, m.horizontalAdvance(ToQString(s.title))), ++n;
  if (n == 0) return;
  const double h = m.height() * n + 6;
  w += m.height() + 12;
  QPointF origin;
  switch (chart.legend.alignment) {
    case LegendAlignment::Left: origin = {area.left() + 4, area.top() + 4 + chart.legend.position}; break;
    case LegendAlignment::Right: origin = {area.right() - w - 4, area.top() + 4 + chart.legend.position}; break;
    case LegendAlignment::Top: origin = {area.center().x() - w / 2 + chart.legend.position, area.top() + 4}; break;
    case LegendAlignment::Bottom: origin = {area.center().x() - w / 2 + chart.legend.position, area.bottom() - h - 4}; break;
  }
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(origin, QSizeF(w, h)));
  p.setFont(font);
  double y = origin.y() + 3;
  for (const ChartSeries& s : chart.series) {
    if (!s.visible) continue;
    p.setBrush(ToQColor(s.color));
    p.drawRect(QRectF(origin.x() + 4, y + 2, m.height() - 4, m.height() - 4));
    p.drawText(QPointF(origin.x() + m.height() + 6, y + m.ascent()), ToQString(s.title));
    y += m.height();
  }
}

}  // namespace chartrenderer_impl

QFont ToQFont(const FontSpec& f) {
  QFont font(ToQString(f.name));
  // The size in points that the height gives at its resolution.
  font.setPointSize(f.pixelsPerInch > 0 ? std::clamp(f.Size(), 1, 1000) : 8);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  font.setStrikeOut(f.strikeOut);
  if (f.pitch == 2) font.setFixedPitch(true);
  return font;
}

FontSpec FromQFont(const QFont& font, PlatformColor color, int pixelsPerInch) {
  FontSpec f;
  f.color = color;
  f.name = FromQString(font.family());
  f.pixelsPerInch = pixelsPerInch;
  f.height = -static_cast<int>(std::lround(font.pointSizeF() * pixelsPerInch / 72.0));
  f.pitch = font.fixedPitch() ? 2 : 0;
  f.bold = font.bold();
  f.italic = font.italic();
  f.underline = font.underline();
  f.strikeOut = font.strikeOut();
  return f;
}

double QtTextMeasurer::Width(const FontSpec& font, std::string_view text) const {
  return QFontMetricsF(ToQFont(font)).horizontalAdvance(ToQString(std::string(text)));
}

double QtTextMeasurer::LineHeight(const FontSpec& font) const { return QFontMetricsF(ToQFont(font)).height(); }

QPointF ChartFrame::Map(double x, double y) const {
  return {MapValue(x, ranges.x, plot.left(), plot.right()), MapValue(y, ranges.y, plot.bottom(), plot.top())};
}

ChartFrame FrameOf(const ChartModel& chart, const QSizeF& size) {
  ChartFrame f;
  f.ranges = RangesOf(chart);
  const ChartLayout l = LayoutChart(chart, f.ranges, size.width(), size.height(), QtTextMeasurer());
  f.plot = QRectF(l.plot.left, l.plot.top, l.plot.width, l.plot.height);
  return f;
}

void RenderChart(QPainter& painter, const QRectF& area, const ChartModel& chart, const BeforeSeries& before) {
  using namespace chartrenderer_impl;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setClipRect(area, Qt::IntersectClip);
  painter.fillRect(area, ToQColor(chart.background));
  ChartFrame f = FrameOf(chart, area.size());
  f.plot.translate(area.topLeft());
  DrawTitle(painter, area, chart);
  if (chart.view.on) {
    Draw3D(painter, f, chart);
  } else {
    bool horizontal = false;
    const bool bars = ChartHasBars(chart, horizontal);
    DrawAxes2D(painter, f, chart, bars && horizontal, bars && !horizontal);
    painter.save();
    painter.setClipRect(f.plot.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    if (before) {
      painter.save();
      before(painter, f);
      painter.restore();
    }
    if (bars) DrawBars(painter, f, chart, horizontal, false);
    for (const ChartSeries& s : chart.series)
      if (s.visible && s.kind != SeriesKind::BarsVertical && s.kind != SeriesKind::BarsHorizontal) DrawPoints2D(painter, f, s);
    painter.restore();
    if (bars) DrawBars(painter, f, chart, horizontal, true);
  }
  DrawLegend(painter, area, chart);
  painter.restore();
}

QtPicture ChartPicture(const ChartModel& chart, QSize size, BeforeSeries before) {
  return PictureOfPainter(size, [chart, before, size](QPainter& p, const QRect&) {
    RenderChart(p, QRectF(QPointF(0, 0), QSizeF(size)), chart, before);
  });
}

}  // namespace lexi
